#pragma once
// The engine: owns every object, runs the frame loop and the schedulers.
//
// One frame, in this order:
//   1. queued input events are dispatched;
//   2. for each fixed step due (0.02 s, with at most 1/3 s of catch-up per
//      frame): FixedUpdate of all components -> physics step -> collision and
//      trigger callbacks -> sequences waiting for the next physics step;
//   3. Update of all components, then sequences waiting on frames or seconds,
//      then named delayed and repeating calls, then tweens;
//   4. render; deferred destruction; a requested scene change.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Sequence.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

// Back ends plug into the loop through these; the core knows nothing of SDL or Box2D.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    // Syncs moved transforms in, steps, writes bodies back, dispatches events.
    virtual void Step(float dt) = 0;
    // True while a body moves or a force waits for the next step.
    virtual bool Moving() const { return false; }
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual void DispatchQueued() = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render() = 0;
    // The picture on screen was lost or may have been (the window was exposed,
    // resized, restored, made fullscreen): the next Render shows a frame even
    // if nothing in it changed.
    virtual void Invalidate() {}
};

// A scene or pop-up template is a builder that makes objects; a template makes
// a fresh copy under the parent it is given and returns its root.
using SceneBuilder = std::function<void(Engine&)>;
using Template = std::function<Object*(Object* parent)>;

class Engine {
public:
    Engine();
    // An engine that code outside every Scope never takes for the running one
    // (a copy of the table, made and stepped from inside another engine).
    struct Unlisted {};
    explicit Engine(Unlisted);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose code is running: the one a Scope names (every frame,
    // scene load, build, sequence start and teardown opens one for its engine),
    // else the most recently made engine still alive. Engine-wide shorthands
    // (GameTime, Rng, Tweens, the input and the `X::Inst()` of the game's
    // one-of-a-kind components) go through it, so two engines stepped in turn
    // in one thread each see their own.
    static Engine& Current();
    static bool HasCurrent();

    // Makes `engine` the current one until the scope ends; scopes nest.
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* m_outer;
    };

    // --- Live components of a kind (see platform/Current.h) ----------------
    // At most one component per kind key is the engine's live one; a slot is
    // emptied when its component is destroyed, if its own OnDestroy has not.
    Component* Live(const void* kind) const;
    void SetLive(const void* kind, Component* c);
    // Empties the slot only while `c` is the one in it.
    void ClearLive(const void* kind, const Component* c);

    // State of this engine that outlives every scene change (made on first
    // use, gone with the engine): what a component keeps across reloads.
    template <class T>
    T& Kept();

    // --- Objects -----------------------------------------------------------
    Object* CreateObject(const std::string& name, Object* parent = nullptr);
    const std::vector<Object*>& Roots() const { return m_roots; }
    // First active object with this name, searching the whole scene.
    Object* Find(const std::string& name) const;
    std::vector<Object*> FindWithTag(const std::string& tag) const;
    template <class T>
    T* FindComponent() const;
    size_t ObjectCount() const { return m_objects.size(); }

    // Awake of components added while a build runs waits until the outermost
    // build ends, so Awake sees the fields that the builder filled in.
    void BeginBuild() { ++m_buildDepth; }
    void EndBuild();
    Object* Instantiate(const Template& tmpl, Object* parent);

    // --- Scenes ------------------------------------------------------------
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    static std::vector<std::string> SceneNames();
    // Replaces every object not marked to survive, at the end of this frame.
    void LoadScene(const std::string& name);
    // The same at once (start-up and tests).
    void LoadSceneNow(const std::string& name);
    const std::string& ActiveScene() const { return m_activeScene; }

    // --- Loop --------------------------------------------------------------
    void Frame(double realDeltaTime);
    // Steps `frames` frames of `dt` each (headless runs use 1/60 s).
    void RunFrames(int frames, double dt = 1.0 / 60.0);
    // Starts the fixed steps' clock afresh: the next frame's steps begin from
    // this moment. Two engines that do this at the same point of a shot step it
    // in the same frames (an online match's two tables).
    void ResetFixedStepPhase() { m_accumulator = 0; }
    void RunSeconds(double seconds, double dt = 1.0 / 60.0);
    // Runs a frame's end-of-frame work now: destruction and scene change.
    void FlushDestroyed();

    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    Random& GetRandom() { return m_random; }
    TweenManager& Tweens() { return m_tweens; }

    void SetPhysics(std::unique_ptr<PhysicsBackend> p) { m_physics = std::move(p); }
    PhysicsBackend* Physics() const { return m_physics.get(); }
    void SetInput(std::unique_ptr<InputBackend> p) { m_input = std::move(p); }
    InputBackend* Input() const { return m_input.get(); }
    void SetRenderer(std::unique_ptr<RenderBackend> p) { m_renderer = std::move(p); }
    RenderBackend* Renderer() const { return m_renderer.get(); }

    // Services that back ends register by type (window, audio, preferences...).
    template <class T>
    T* GetService() const;
    template <class T>
    void SetService(std::shared_ptr<T> service);

    // Work other threads hand to the main thread; drained at the start of
    // every frame. The pointer may be kept by a thread that outlives a frame.
    const MainThreadQueuePtr& MainQueue() const { return m_mainQueue; }

    // --- Frame pacing --------------------------------------------------------
    // What the window loop asks before it sleeps: the game seconds until a frame
    // has work to do. Zero while anything moves or animates (a tween, a body in
    // motion, a sequence waiting for the next frame or physics step, a component
    // that WantsFrames, a component yet to start, a scene change, work posted by
    // another thread); else the time
    // to the next timed wait or delayed call; kNoPendingWork when only input can
    // change what is shown.
    static constexpr double kNoPendingWork = 1e9;
    double SecondsUntilWork() const;

    bool QuitRequested() const { return m_quit; }
    void RequestQuit() { m_quit = true; }

    // --- Used by Object and Component --------------------------------------
    void ComponentAdded(Component* c);
    void ObjectActivationChanged(Object* root, bool nowActive);
    void RequestDestroy(Object* o);
    void RequestDestroy(Component* c);
    // A component may have become ready to start (added, awoken, enabled, or its
    // object activated): the next RunStarts looks through the pending list.
    void StartsDue() { m_startsDue = true; }
    void MakeRoot(Object* o);
    void RemoveRoot(Object* o);
    void ReorderRoot(Object* o, int index);

    void StartSequence(Component* owner, Sequence sequence, const std::string& name);
    void StopSequences(Component* owner, const std::string* name);
    int CountSequences(const Component* owner) const;
    void AddInvoke(Component* owner, const std::string& name, std::function<void()> call, double delay,
                   double interval);
    void CancelInvokes(Component* owner, const std::string* name);
    bool HasInvoke(const Component* owner, const std::string& name) const;

private:
    struct SequenceRecord;
    struct InvokeRecord;

    void RunStarts();
    void FixedStep();
    void ResumeSequences(bool physicsPhase);
    void RunInvokes();
    void DestroyNow(Object* o);
    void DestroyComponentNow(Component* c);
    void FlushAwakes();
    void AwakeIfReady(Component* c);
    void DoSceneLoad(const std::string& name);
    void CompactComponents();
    void TearDown();

    Time m_time;
    Random m_random;
    TweenManager m_tweens;
    std::vector<std::unique_ptr<Object>> m_objects;
    std::vector<Object*> m_roots;
    std::vector<Component*> m_components;  // every live component, in creation order
    // Subsets of m_components, in the same order: the ones not yet started, and
    // the ones whose class has a FixedUpdate / Update of its own. Destroyed ones
    // are nulled in all lists and compacted together at the end of the frame.
    std::vector<Component*> m_pendingStart;
    bool m_startsDue = false;  // see StartsDue: otherwise nothing on m_pendingStart can start
    std::vector<Component*> m_fixedUpdaters;
    std::vector<Component*> m_updaters;
    std::vector<Component*> m_pendingAwake;
    std::vector<Object*> m_destroyQueue;
    std::vector<Component*> m_componentDestroyQueue;
    std::vector<std::unique_ptr<SequenceRecord>> m_sequences;
    std::vector<std::unique_ptr<InvokeRecord>> m_invokes;
    std::unique_ptr<PhysicsBackend> m_physics;
    std::unique_ptr<InputBackend> m_input;
    std::unique_ptr<RenderBackend> m_renderer;
    std::map<const void*, std::shared_ptr<void>> m_services;
    std::map<const void*, std::shared_ptr<void>> m_kept;
    std::map<const void*, Component*> m_live;
    MainThreadQueuePtr m_mainQueue = std::make_shared<MainThreadQueue>();
    std::string m_activeScene;
    std::string m_pendingScene;
    double m_accumulator = 0;
    int m_buildDepth = 0;
    bool m_componentsDirty = false;
    bool m_quit = false;
};

template <class T>
T* Engine::FindComponent() const {
    for (Component* c : m_components)
        if (c && !c->IsDestroying())
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

namespace detail {
template <class T>
const void* ServiceKey() {
    static const char key = 0;
    return &key;
}
}  // namespace detail

template <class T>
T* Engine::GetService() const {
    auto it = m_services.find(detail::ServiceKey<T>());
    return it == m_services.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
void Engine::SetService(std::shared_ptr<T> service) {
    if (service)
        m_services[detail::ServiceKey<T>()] = std::static_pointer_cast<void>(service);
    else
        m_services.erase(detail::ServiceKey<T>());
}

template <class T>
T& Engine::Kept() {
    auto& slot = m_kept[detail::ServiceKey<T>()];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

// Shorthands for game code: the current engine's (see Engine::Current).
inline Time& GameTime() {
    return Engine::Current().GetTime();
}
inline Random& Rng() {
    return Engine::Current().GetRandom();
}
inline TweenManager& Tweens() {
    return Engine::Current().Tweens();
}

}  // namespace engine
