#pragma once
// Component: the base of every behaviour. The engine calls, in this order of
// a component's life: Awake (once, when its object is first active after the
// scene or template that made it is complete), OnEnable, Start (before its
// first frame), then FixedUpdate each physics step and Update each frame,
// OnDisable when it or its object stops being active, OnDestroy last.
//
// Sequences and named calls belong to the component that started them.
// Sequences stop when the object is deactivated or destroyed, not when only
// the component is disabled. Named calls stop when the component is destroyed.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Sequence.h"

namespace engine {

class Object;
class Collider2D;
class Graphic;
struct Collision2D;
struct PointerEvent;

class Component : public Handled {
public:
    Component() = default;
    ~Component() override = default;

    Object& GetObject() const { return *m_object; }
    Object* GetObjectPtr() const { return m_object; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Inline: the frame loop asks it of every component that runs, every step.
    bool IsActiveAndEnabled() const { return m_enabled && !m_destroying && *m_activeInHierarchy; }
    bool IsDestroying() const { return m_destroying; }
    // Removes this component at the end of the frame.
    void Destroy();

    // --- Lifecycle ---------------------------------------------------------
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // True while Update changes what is shown with no input and no timer behind
    // it (a pulse, particles, a sweep): the window then keeps drawing frames
    // instead of sleeping until the next input or timer.
    virtual bool WantsFrames() const { return false; }
    // This component as a Graphic, if it is one: the pointer's hit test asks it
    // of every component under the pointer, more cheaply than a dynamic_cast.
    virtual Graphic* AsGraphic() { return nullptr; }

    // --- Physics events (dispatched after the physics step) -----------------
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    // --- Pointer events: a component takes part by answering true ----------
    virtual bool HandlesPointer() const { return false; }  // down, up, click
    virtual bool HandlesDrag() const { return false; }     // begin, drag, end
    virtual void OnPointerDown(PointerEvent&) {}
    virtual void OnPointerUp(PointerEvent&) {}
    virtual void OnPointerClick(PointerEvent&) {}
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent&) {}
    virtual void OnEndDrag(PointerEvent&) {}
    // The press (and its drag, if one began) is over without a release: a
    // pop-up opened over it. Sent to the pressed object and the drag's object.
    virtual void OnPointerCancel(PointerEvent&) {}

    // --- Sequences ---------------------------------------------------------
    // Runs the sequence at once up to its first wait, then from the scheduler.
    void StartSequence(Sequence sequence, const std::string& name = {});
    // Starts a sequence registered under this name (RegisterSequence).
    bool StartSequence(const std::string& name);
    void RegisterSequence(const std::string& name, std::function<Sequence()> factory);
    void StopSequence(const std::string& name);
    void StopAllSequences();
    int RunningSequences() const;

    // --- Named delayed and repeating calls (scaled time) --------------------
    void Invoke(const std::string& name, std::function<void()> call, float delay);
    // First call after `delay`, then every `interval`.
    void InvokeRepeating(const std::string& name, std::function<void()> call, float delay, float interval);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

private:
    friend class Object;
    friend class Engine;
    Object* m_object = nullptr;
    const bool* m_activeInHierarchy = nullptr;  // the object's own flag, kept up to date by the object
    bool m_enabled = true;
    // Whether the class overrides FixedUpdate / Update: only those join the
    // engine's per-phase lists (set by Object::AddComponent, at compile time).
    bool m_runsFixedUpdate = true;
    bool m_runsUpdate = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not
    bool m_destroying = false;
    std::unordered_map<std::string, std::function<Sequence()>> m_namedSequences;
};

}  // namespace engine
