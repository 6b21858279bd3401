#pragma once
// The live component of a kind, one per engine. A component that is the one of
// its kind in a running game (the global state, the board of a match, the
// advert façade...) registers itself in its own engine in Awake and is taken
// out in OnDestroy; anyone reaches it through an engine, never through a
// process-wide pointer, so two engines (two matches in one process) keep apart.
//
//   Current<T>::In(engine)    the live T of that engine (null when none)
//   Current<T>::Of(component) the live T of the engine `component` belongs to
//   Current<T>::Get()         the live T of the engine running now (Engine::Current)
//
// The game's classes wrap Get() as `static T* Inst()`.
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace engine {

template <class T>
class Current {
public:
    static T* In(const Engine& engine) { return static_cast<T*>(engine.Live(detail::ServiceKey<T>())); }
    static T* Of(const Component& c) { return In(c.GetObject().GetEngine()); }
    static T* Get() { return Engine::HasCurrent() ? In(Engine::Current()) : nullptr; }

    // In the component's own engine, whichever engine is running.
    static void Set(T& c) { c.GetObject().GetEngine().SetLive(detail::ServiceKey<T>(), &c); }
    static void Clear(T& c) { c.GetObject().GetEngine().ClearLive(detail::ServiceKey<T>(), &c); }
};

}  // namespace engine
