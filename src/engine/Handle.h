#pragma once
// Generation-checked handles. Every Object and Component owns a slot in one
// process-wide table; destroying it bumps the slot's generation, so a Ref taken
// earlier reads as empty from then on. That is the live-object test the game
// relies on: `if (auto* p = ref.Get())`.
#include <cstdint>
#include <vector>

namespace engine {

class HandleTable {
public:
    static uint32_t Acquire();
    static void Release(uint32_t slot);
    static uint32_t Generation(uint32_t slot) { return Slots()[slot]; }

private:
    // Inline: every live-object test reads it, so it costs a load, not a call.
    static std::vector<uint32_t>& Slots() {
        static std::vector<uint32_t> slots;
        return slots;
    }
    static std::vector<uint32_t>& FreeList();
};

// Base of everything a Ref can point at.
class Handled {
public:
    Handled() : m_slot(HandleTable::Acquire()), m_generation(HandleTable::Generation(m_slot)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { HandleTable::Release(m_slot); }
    uint32_t HandleSlot() const { return m_slot; }
    uint32_t HandleGeneration() const { return m_generation; }

private:
    uint32_t m_slot;
    uint32_t m_generation;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}   // NOLINT: an empty reference
    Ref(T* p) { Reset(p); }  // NOLINT: taking a reference to a live object is the common case
    template <class U>
    Ref(const Ref<U>& o) {  // NOLINT: upcasts
        Reset(o.Get());
    }

    void Reset(T* p = nullptr) {
        m_ptr = p;
        if (p) {
            m_slot = p->HandleSlot();
            m_generation = p->HandleGeneration();
        }
    }
    T* Get() const { return (m_ptr && HandleTable::Generation(m_slot) == m_generation) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* m_ptr = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

}  // namespace engine
