/*
 * Keeps the objects, wakes, starts and updates their components, and runs the sequences and named
 * calls that components own. A component passes from ComponentAdded to AwakeIfReady, at once or
 * when the outermost build ends, then through RunStarts into the update loops. Callbacks may add,
 * stop or destroy things while a list is being walked, so the loops that run them go by index,
 * flags are set before the call they guard, and destruction is queued until FlushDestroyed.
 * Frames, builds, activation and destruction open a Scope, so that game code called from them
 * finds this engine through Current.
 */
#include "engine/Engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// Every live engine in the order made; the last is current outside any Scope.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
Engine* g_scoped = nullptr;            // the engine of the innermost Scope
constexpr double kTimeEpsilon = 1e-6;  // frame times summed in double drift by less

// Shared by all engines and made on first use, so a scene can be registered from a static
// initialiser before any engine exists.
std::map<std::string, SceneBuilder>& SceneRegistry() {
    static std::map<std::string, SceneBuilder> registry;
    return registry;
}
}  // namespace

// One started sequence. The owner pointer is only compared, never followed; ownerRef tells whether
// the component still lives. An empty handle means the coroutine is gone and the record waits for
// ResumeSequences to sweep it out.
struct Engine::SequenceRecord {
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    Sequence::Handle handle;
    std::string name;
    bool running = false;
    bool stopped = false;
};

// One named call. Names need not be unique: two records with the same owner and name both run, and
// cancelling by that name marks both.
struct Engine::InvokeRecord {
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    std::string name;
    std::function<void()> call;
    double next = 0;
    double interval = -1;  // below zero: call once
    bool cancelled = false;
};

namespace detail {
// Stamps a wait with the moment it began, by the clock of the current engine, so a sequence must
// be resumed inside its own engine's Scope. A 0.5 s wait begun at game time 12.0 gets until =
// 12.5. ResumeSequences reads until only for the Seconds and Realtime kinds.
void SuspendFor(WaitState& state, WaitState::Kind kind, double seconds) {
    const Time& t = Engine::Current().GetTime();
    state.kind = kind;
    state.madeInFrame = t.frameCount;
    state.madeInStep = t.physicsStepCount;
    state.until = kind == WaitState::Kind::Realtime ? t.realTime + seconds : t.time + seconds;
}
}  // namespace detail

// Swallowing the exception sends the coroutine to its final suspend point, as if it had ended
// normally, so the caller of resume sees done() and destroys it while other sequences go on.
void Sequence::promise_type::unhandled_exception() noexcept {
    spdlog::error("a sequence ended with an exception; it is stopped");
}

Engine::Engine() {
    LiveEngines().push_back(this);
}

Engine::Engine(Unlisted) {}

Engine::~Engine() {
    {
        // OnDestroy code run by the teardown must find this engine through Current, even if a
        // newer one exists. The block ends the Scope before the engine leaves the list.
        Scope scope(*this);
        TearDown();
    }
    auto& engines = LiveEngines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

void Engine::TearDown() {
    // Work posted for objects that are about to go is dropped, not run.
    m_mainQueue->Clear();
    // Tear down every object, survivors included, newest roots first.
    while (!m_roots.empty()) DestroyNow(m_roots.back());
    // A record does not destroy its coroutine by itself, so each remaining handle is destroyed by
    // hand before the list is cleared.
    for (auto& s : m_sequences)
        if (s->handle) s->handle.destroy();
    m_sequences.clear();
    m_invokes.clear();
    m_tweens.Clear();
    // Back ends, services and kept state go only after the objects, so an OnDestroy can still
    // reach them.
    m_physics.reset();
    m_renderer.reset();
    m_input.reset();
    m_services.clear();
    m_kept.clear();
    m_live.clear();
}

Engine& Engine::Current() {
    // Callers that may run with no engine alive must ask HasCurrent first, as the assert is gone
    // in builds with NDEBUG.
    assert(HasCurrent() && "no engine is running");
    return g_scoped ? *g_scoped : *LiveEngines().back();
}

bool Engine::HasCurrent() {
    return g_scoped || !LiveEngines().empty();
}

Engine::Scope::Scope(Engine& engine) : m_outer(g_scoped) {
    g_scoped = &engine;
}

Engine::Scope::~Scope() {
    g_scoped = m_outer;
}

// --- Live components -----------------------------------------------------------

Component* Engine::Live(const void* kind) const {
    auto it = m_live.find(kind);
    return it == m_live.end() ? nullptr : it->second;
}

void Engine::SetLive(const void* kind, Component* c) {
    m_live[kind] = c;
}

void Engine::ClearLive(const void* kind, const Component* c) {
    auto it = m_live.find(kind);
    if (it != m_live.end() && it->second == c) m_live.erase(it);
}

// --- Objects -----------------------------------------------------------------

Object* Engine::CreateObject(const std::string& name, Object* parent) {
    std::unique_ptr<Object> owned(new Object(this));
    Object* o = owned.get();
    o->name = name;
    m_objects.push_back(std::move(owned));
    if (parent) {
        o->m_parent = parent;
        parent->m_children.push_back(o);
        // A child made under an inactive parent starts inactive, so components added to it are not
        // woken until it is activated.
        o->m_activeInHierarchy = parent->m_activeInHierarchy;
    } else {
        m_roots.push_back(o);
    }
    return o;
}

Object* Engine::Find(const std::string& name) const {
    for (Object* r : m_roots) {
        if (!r->ActiveSelf()) continue;
        if (r->name == name) return r;
        if (Object* o = r->Find(name); o && o->ActiveInHierarchy()) return o;
    }
    return nullptr;
}

// The result follows m_objects, which is not in creation order once something was destroyed:
// DestroyNow fills the gap with the last object.
std::vector<Object*> Engine::FindWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    for (auto& o : m_objects)
        if (o->tag == tag && !o->IsDestroying() && o->ActiveInHierarchy()) out.push_back(o.get());
    return out;
}

void Engine::MakeRoot(Object* o) {
    m_roots.push_back(o);
}

void Engine::RemoveRoot(Object* o) {
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), o), m_roots.end());
}

// The index counts positions with the object already taken out. With roots A, B, C, D, moving A to
// 2 leaves B, C, D and then gives B, C, A, D. An index out of range is clamped to the nearest end.
void Engine::ReorderRoot(Object* o, int index) {
    RemoveRoot(o);
    index = std::clamp(index, 0, static_cast<int>(m_roots.size()));
    m_roots.insert(m_roots.begin() + index, o);
}

void Engine::EndBuild() {
    Scope scope(*this);
    assert(m_buildDepth > 0);
    // Only the outermost build wakes components. An Instantiate inside a scene builder takes the
    // depth from 1 to 2 and back to 1, so its components wait until the builder itself has
    // finished.
    if (--m_buildDepth == 0) FlushAwakes();
}

Object* Engine::Instantiate(const Template& tmpl, Object* parent) {
    if (!tmpl) return nullptr;
    Scope scope(*this);
    BeginBuild();
    Object* root = tmpl(parent);
    EndBuild();
    return root;
}

// --- Components --------------------------------------------------------------

void Engine::ComponentAdded(Component* c) {
    m_components.push_back(c);
    m_pendingStart.push_back(c);
    m_startsDue = true;
    // These two flags are read only here, so they must be final before the component is added.
    if (c->m_runsFixedUpdate) m_fixedUpdaters.push_back(c);
    if (c->m_runsUpdate) m_updaters.push_back(c);
    if (m_buildDepth > 0)
        m_pendingAwake.push_back(c);
    else
        AwakeIfReady(c);
}

// Does nothing for a component that is being destroyed or whose object is inactive; activation
// brings it here again. It may be called repeatedly, as m_awoken and m_enabledCalled let each
// callback through once.
void Engine::AwakeIfReady(Component* c) {
    if (c->m_destroying || !c->m_object->ActiveInHierarchy()) return;
    Scope scope(*this);
    m_startsDue = true;
    if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
    }
    // Everything is checked again because Awake may have disabled, deactivated or destroyed the
    // component. If Awake switched it off and on through SetEnabled, OnEnable has already run and
    // m_enabledCalled stops a second call.
    if (c->m_enabled && !c->m_enabledCalled && !c->m_destroying && c->m_object->ActiveInHierarchy()) {
        c->m_enabledCalled = true;
        c->OnEnable();
    }
}

void Engine::FlushAwakes() {
    // Awake may build more; those are flushed by this loop too.
    for (size_t i = 0; i < m_pendingAwake.size(); ++i) {
        Ref<Component> c(m_pendingAwake[i]);
        if (c) AwakeIfReady(c.Get());
    }
    m_pendingAwake.clear();
}

void Engine::ObjectActivationChanged(Object* root, bool nowActive) {
    Scope scope(*this);
    // Visit the subtree that changed: children inactive by themselves stay as they were.
    std::vector<Object*> stack{root};
    // The components are gathered before any callback runs, because a callback may change the tree
    // or destroy a component; one that has died meanwhile gives a null Ref and is passed over.
    std::vector<Ref<Component>> affected;
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (auto& c : o->m_components) affected.emplace_back(c.get());
        for (Object* child : o->m_children)
            if (child->m_activeSelf) stack.push_back(child);
    }
    for (auto& ref : affected) {
        Component* c = ref.Get();
        if (!c) continue;
        if (nowActive) {
            m_startsDue = true;
            if (m_buildDepth == 0) AwakeIfReady(c);
        } else {
            StopSequences(c, nullptr);
            if (c->m_enabledCalled) {
                c->m_enabledCalled = false;
                c->OnDisable();
            }
        }
    }
}

// --- Destruction -------------------------------------------------------------

void Engine::RequestDestroy(Object* o) {
    if (!o || o->m_destroying) return;
    // The flag keeps a second request from queueing the same object twice.
    o->m_destroying = true;
    m_destroyQueue.push_back(o);
}

void Engine::RequestDestroy(Component* c) {
    if (!c || c->m_destroying) return;
    // From here on IsActiveAndEnabled is false, so the component gets no further Start, Update or
    // FixedUpdate, though it is removed only by FlushDestroyed.
    c->m_destroying = true;
    m_componentDestroyQueue.push_back(c);
}

void Engine::DestroyComponentNow(Component* c) {
    Scope scope(*this);
    Object* owner = c->m_object;
    if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        c->OnDisable();
    }
    StopSequences(c, nullptr);
    CancelInvokes(c, nullptr);
    // OnDestroy pairs with Awake: a component that never woke gets neither.
    if (c->m_awoken) c->OnDestroy();
    // One component may fill several slots, so the whole map is searched.
    for (auto it = m_live.begin(); it != m_live.end();)
        it = it->second == c ? m_live.erase(it) : std::next(it);
    for (auto* list : {&m_components, &m_pendingStart, &m_fixedUpdaters, &m_updaters}) {
        auto it = std::find(list->begin(), list->end(), c);
        // Nulled, not erased, so that a loop walking one of these lists by index neither skips nor
        // repeats an entry. CompactComponents closes the gaps later.
        if (it != list->end()) *it = nullptr;
    }
    m_componentsDirty = true;
    auto& list = owner->m_components;
    list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
}

void Engine::DestroyNow(Object* o) {
    Scope scope(*this);
    o->m_destroying = true;
    // Children go first, newest first, so a parent's OnDestroy still sees a consistent self.
    while (!o->m_children.empty()) DestroyNow(o->m_children.back());
    bool wasActive = o->ActiveInHierarchy();
    // A copy of the list, since DestroyComponentNow erases from the object's own list.
    std::vector<Component*> comps;
    for (auto& c : o->m_components) comps.push_back(c.get());
    // Every component of the object gets its OnDisable before the first OnDestroy. Clearing
    // m_enabledCalled keeps DestroyComponentNow from calling OnDisable again.
    for (Component* c : comps) {
        c->m_destroying = true;
        if (wasActive && c->m_enabledCalled) {
            c->m_enabledCalled = false;
            c->OnDisable();
        }
    }
    for (Component* c : comps) DestroyComponentNow(c);
    o->DetachFromParent();
    m_tweens.CancelAll(o);
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [o](auto& p) { return p.get() == o; });
    if (it != m_objects.end()) {
        // The object is held here until its slot has left m_objects, so its destructor runs with
        // the list already consistent.
        std::unique_ptr<Object> dying = std::move(*it);
        *it = std::move(m_objects.back());
        m_objects.pop_back();
    }
}

void Engine::FlushDestroyed() {
    Scope scope(*this);
    // Destroying may request more destruction (OnDestroy of a component); loop until quiet.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // The queue is moved out so that requests made by the callbacks land in an empty one and
        // are handled in the next round.
        auto comps = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        for (Component* c : comps) {
            // A component whose object is also going is destroyed with it.
            if (!c->m_object->m_destroying) DestroyComponentNow(c);
        }
        auto objs = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        // The Refs are taken before any object of the batch goes. If a parent and its child are
        // both queued, destroying the parent takes the child along, and the child's Ref is then
        // null.
        std::vector<Ref<Object>> refs(objs.begin(), objs.end());
        for (auto& r : refs)
            if (Object* o = r.Get()) DestroyNow(o);
    }
    if (!m_pendingScene.empty()) {
        // The name is taken out first because DoSceneLoad calls FlushDestroyed again, which would
        // otherwise start the same load once more. A scene requested by an Awake of the new scene
        // waits for the next call.
        std::string name = std::move(m_pendingScene);
        m_pendingScene.clear();
        DoSceneLoad(name);
    }
    if (m_componentsDirty) CompactComponents();
}

void Engine::CompactComponents() {
    for (auto* list : {&m_components, &m_pendingStart, &m_fixedUpdaters, &m_updaters})
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    m_componentsDirty = false;
}

// --- Scenes ------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    SceneRegistry()[name] = std::move(builder);
}

bool Engine::HasScene(const std::string& name) {
    return SceneRegistry().count(name) != 0;
}

std::vector<std::string> Engine::SceneNames() {
    std::vector<std::string> names;
    for (auto& [name, _] : SceneRegistry()) names.push_back(name);
    return names;
}

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        spdlog::warn("no scene named '{}'; staying on '{}'", name, m_activeScene);
        return;
    }
    m_pendingScene = name;
}

// Unlike LoadScene this gives no warning for an unknown name: DoSceneLoad returns before it
// destroys anything.
void Engine::LoadSceneNow(const std::string& name) {
    m_pendingScene = name;
    FlushDestroyed();
}

void Engine::DoSceneLoad(const std::string& name) {
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) return;
    // Destroying one root can change m_roots or take another root with it, so the doomed ones are
    // collected first and each is checked on its turn.
    std::vector<Ref<Object>> doomed;
    for (Object* r : m_roots)
        if (!r->m_survivesLoad) doomed.emplace_back(r);
    for (auto& r : doomed)
        if (Object* o = r.Get()) DestroyNow(o);
    // Finishes destruction requested by the old scene's OnDestroy calls before the new scene is
    // built.
    FlushDestroyed();
    m_activeScene = name;
    BeginBuild();
    it->second(*this);
    EndBuild();
}

// --- Loop --------------------------------------------------------------------

void Engine::RunStarts() {
    // Only the components not yet started, in creation order; Start may add more,
    // which this pass reaches too. Started ones leave the list afterwards.
    // Components that wait for their object to be activated stay on the list, so
    // it is looked through only when one may have become ready.
    if (!m_startsDue) return;
    // Cleared before the loop, so a Start that enables or adds something sets it again for the
    // next pass.
    m_startsDue = false;
    bool started = false;
    for (size_t i = 0; i < m_pendingStart.size(); ++i) {
        Component* c = m_pendingStart[i];
        if (c && !c->m_started && c->m_awoken && c->IsActiveAndEnabled()) {
            c->m_started = true;
            started = true;
            c->Start();
        }
    }
    if (started)
        m_pendingStart.erase(std::remove_if(m_pendingStart.begin(), m_pendingStart.end(),
                                            [](Component* c) { return c && c->m_started; }),
                             m_pendingStart.end());
}

void Engine::FixedStep() {
    // Code that reads deltaTime during a fixed step must see the step's length; the frame's own
    // value is put back at the end.
    float frameDelta = m_time.deltaTime;
    m_time.inFixedStep = true;
    m_time.deltaTime = m_time.fixedDeltaTime;
    RunStarts();
    for (size_t i = 0; i < m_fixedUpdaters.size(); ++i) {
        Component* c = m_fixedUpdaters[i];
        if (c && c->m_started && c->IsActiveAndEnabled()) c->FixedUpdate();
    }
    if (m_physics) m_physics->Step(m_time.fixedDeltaTime);
    // Counted before the resume: a sequence that began its wait in this step's FixedUpdate, at
    // count 7, now sees 8 and goes on in the same step. If it waits again it is stamped 8 and
    // stays until the next step.
    ++m_time.physicsStepCount;
    ResumeSequences(true);
    m_time.inFixedStep = false;
    m_time.deltaTime = frameDelta;
}

void Engine::Frame(double realDeltaTime) {
    Scope scope(*this);
    realDeltaTime = std::max(0.0, realDeltaTime);
    // The cap applies before the time scale, so at a scale of 2 game time may advance by twice the
    // cap. realTime takes the uncapped value.
    double dt = std::min(realDeltaTime, static_cast<double>(Time::kMaximumDeltaTime)) * m_time.timeScale;
    ++m_time.frameCount;
    m_time.unscaledDeltaTime = static_cast<float>(realDeltaTime);
    m_time.deltaTime = static_cast<float>(dt);
    m_time.realTime += realDeltaTime;
    m_time.time += dt;

    // 0. work handed over by other threads
    m_mainQueue->Drain();

    // 1. input
    if (m_input) m_input->DispatchQueued();
    RunStarts();

    // 2. fixed steps
    m_accumulator += dt;
    // With 1/60 s frames and 0.02 s steps, the first frame runs no step and the next five run one
    // each, five steps in 0.1 s. The epsilon lets the sixth frame's step run although the sum may
    // fall just short of 0.02; the small negative rest is then set to zero.
    while (m_accumulator + kTimeEpsilon >= m_time.fixedDeltaTime) {
        m_accumulator -= m_time.fixedDeltaTime;
        FixedStep();
    }
    if (m_accumulator < 0) m_accumulator = 0;

    // 3. frame work
    RunStarts();
    for (size_t i = 0; i < m_updaters.size(); ++i) {
        Component* c = m_updaters[i];
        // A component added by another's Update is reached by this loop but has not started, so
        // its first Update comes after the next RunStarts.
        if (c && c->m_started && c->IsActiveAndEnabled()) c->Update();
    }
    ResumeSequences(false);
    RunInvokes();
    m_tweens.Update(static_cast<float>(dt));

    // 4. picture, then end-of-frame work
    if (m_renderer) m_renderer->Render();
    FlushDestroyed();
}

void Engine::RunFrames(int frames, double dt) {
    for (int i = 0; i < frames && !m_quit; ++i) Frame(dt);
}

// Measured in real time, so it ends even at a time scale of zero; dt must be above zero. The
// epsilon keeps rounding from adding a frame: one second at 1/60 s takes 60 frames.
void Engine::RunSeconds(double seconds, double dt) {
    double end = m_time.realTime + seconds - kTimeEpsilon;
    while (m_time.realTime < end && !m_quit) Frame(dt);
}

// --- Sequences ---------------------------------------------------------------

void Engine::StartSequence(Component* owner, Sequence sequence, const std::string& name) {
    if (!sequence.Valid() || !owner || owner->m_destroying) return;
    Scope scope(*this);
    if (!owner->m_object->ActiveInHierarchy()) {
        spdlog::debug("sequence '{}' not started: its object is inactive", name);
        return;
    }
    auto rec = std::make_unique<SequenceRecord>();
    rec->owner = owner;
    rec->ownerRef.Reset(owner);
    // Release hands the coroutine to the record; from here on this code must destroy it.
    rec->handle = sequence.Release();
    rec->name = name;
    // The record lives on the heap, so this pointer holds even if the sequence starts others and
    // m_sequences grows.
    SequenceRecord* r = rec.get();
    m_sequences.push_back(std::move(rec));
    // Run at once up to the first wait.
    r->running = true;
    r->handle.resume();
    r->running = false;
    if (r->handle.done() || r->stopped) {
        r->handle.destroy();
        r->handle = {};
    }
}

// A null name stops all of the owner's sequences. Records stay in the list, because this may be
// called from a sequence while ResumeSequences is walking it.
void Engine::StopSequences(Component* owner, const std::string* name) {
    for (auto& rec : m_sequences) {
        if (rec->owner != owner || !rec->handle || rec->stopped) continue;
        if (name && rec->name != *name) continue;
        rec->stopped = true;
        if (!rec->running) {  // a running one is destroyed when it next suspends
            rec->handle.destroy();
            rec->handle = {};
        }
    }
}

int Engine::CountSequences(const Component* owner) const {
    int n = 0;
    for (auto& rec : m_sequences)
        if (rec->owner == owner && rec->handle && !rec->stopped) ++n;
    return n;
}

void Engine::ResumeSequences(bool physicsPhase) {
    for (size_t i = 0; i < m_sequences.size(); ++i) {
        SequenceRecord* r = m_sequences[i].get();
        // Resuming a coroutine that is already running is undefined, hence the check of running.
        if (!r->handle || r->stopped || r->running) continue;
        if (!r->ownerRef) {
            r->handle.destroy();
            r->handle = {};
            continue;
        }
        const WaitState& w = r->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::Kind::PhysicsStep:
                ready = physicsPhase && m_time.physicsStepCount > w.madeInStep;
                break;
            case WaitState::Kind::Frame:
                // A wait made in frame 10 is not ready in frame 10, so a sequence that waits in a
                // loop advances once per frame. Timed waits have the same test, so even a wait of
                // zero seconds lasts until the next frame.
                ready = !physicsPhase && m_time.frameCount > w.madeInFrame;
                break;
            case WaitState::Kind::Seconds:
                ready = !physicsPhase && m_time.frameCount > w.madeInFrame &&
                        m_time.time + kTimeEpsilon >= w.until;
                break;
            case WaitState::Kind::Realtime:
                ready = !physicsPhase && m_time.frameCount > w.madeInFrame &&
                        m_time.realTime + kTimeEpsilon >= w.until;
                break;
            case WaitState::Kind::None:
                ready = true;
                break;
        }
        if (!ready) continue;
        r->running = true;
        r->handle.resume();
        r = m_sequences[i].get();  // the vector may have grown; the record itself did not move
        r->running = false;
        if (r->handle.done() || r->stopped) {
            r->handle.destroy();
            r->handle = {};
        }
    }
    m_sequences.erase(
        std::remove_if(m_sequences.begin(), m_sequences.end(), [](auto& r) { return !r->handle; }),
        m_sequences.end());
}

// --- Named calls -------------------------------------------------------------

void Engine::AddInvoke(Component* owner, const std::string& name, std::function<void()> call, double delay,
                       double interval) {
    auto rec = std::make_unique<InvokeRecord>();
    rec->owner = owner;
    rec->ownerRef.Reset(owner);
    rec->name = name;
    rec->call = std::move(call);
    // A negative delay counts as none. The time is in scaled game time, so the call is held back
    // while the time scale is zero.
    rec->next = m_time.time + std::max(0.0, delay);
    rec->interval = interval;
    m_invokes.push_back(std::move(rec));
}

void Engine::CancelInvokes(Component* owner, const std::string* name) {
    for (auto& rec : m_invokes)
        if (rec->owner == owner && (!name || rec->name == *name)) rec->cancelled = true;
}

// A call made once is already marked cancelled while it runs, so asking from inside it gives
// false.
bool Engine::HasInvoke(const Component* owner, const std::string& name) const {
    for (auto& rec : m_invokes)
        if (rec->owner == owner && !rec->cancelled && rec->name == name && rec->ownerRef) return true;
    return false;
}

void Engine::RunInvokes() {
    constexpr int kMaxCallsPerFrame = 64;  // a repeating call catches up, but never spins
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        for (int calls = 0; calls < kMaxCallsPerFrame; ++calls) {
            InvokeRecord* r = m_invokes[i].get();
            if (r->cancelled || !r->ownerRef) {
                r->cancelled = true;
                break;
            }
            if (m_time.time + kTimeEpsilon < r->next) break;
            // An interval of zero or less means a single call, also for InvokeRepeating.
            bool repeating = r->interval > 0;
            if (repeating)
                r->next += r->interval;
            else
                r->cancelled = true;  // marked first: the call may cancel or re-add by name
            auto call = r->call;      // the call may add invokes; keep our own copy
            call();
            if (!repeating) break;
        }
    }
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), [](auto& r) { return r->cancelled; }),
                    m_invokes.end());
}

// --- Frame pacing --------------------------------------------------------------

double Engine::SecondsUntilWork() const {
    if (!m_pendingScene.empty() || !m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) return 0;
    if (m_mainQueue->Pending() > 0) return 0;  // posted by another thread for the next frame
    if (m_tweens.Count() > 0) return 0;
    if (m_physics && m_physics->Moving()) return 0;
    for (const Component* c : m_components) {
        if (!c || c->m_destroying || !c->IsActiveAndEnabled()) continue;
        // An active component that has not started needs a frame for its Start; disabled or
        // inactive ones were passed over above.
        if (!c->m_started || c->WantsFrames()) return 0;
    }
    double soonest = kNoPendingWork;
    for (const auto& r : m_sequences) {
        if (!r->handle || r->stopped || !r->ownerRef) continue;
        const WaitState& w = r->handle.promise().wait;
        switch (w.kind) {
            case WaitState::Kind::Seconds:
                soonest = std::min(soonest, w.until - m_time.time);
                break;
            case WaitState::Kind::Realtime:
                soonest = std::min(soonest, w.until - m_time.realTime);
                break;
            default:  // the next frame or physics step
                return 0;
        }
    }
    for (const auto& r : m_invokes)
        if (!r->cancelled && r->ownerRef) soonest = std::min(soonest, r->next - m_time.time);
    // Overdue work gives a negative difference, which becomes zero. At time 12.0, a wait until
    // 12.5 and a call due at 12.2 give 0.2.
    return std::max(0.0, soonest);
}

}  // namespace engine
