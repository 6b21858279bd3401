#pragma once
// dynamic_cast with a short way for the commonest case: an object whose class
// is exactly the one asked for. Every class has one type name string in the
// program, so equal name pointers mean the same class, and a static_cast gives
// what dynamic_cast would; anything else (a base asked for, names from another
// shared object) goes to dynamic_cast.
#include <typeinfo>

namespace engine {

template <class T, class B>
T* FastCast(B* p) {
    if (!p) return nullptr;
    if (typeid(*p).name() == typeid(T).name()) return static_cast<T*>(p);
    return dynamic_cast<T*>(p);
}

}  // namespace engine
