// Pointer routing. A press goes to the nearest object, from the top-most hit
// upward, whose components handle pointers; drags go to the nearest object
// from the hit upward that handles drags, once the pointer has travelled more
// than dragThreshold pixels from the press. A drag that began cancels the
// click, so a swipe that starts on a button does not press it.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/DebugOverlay.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/ViewTurn.h"

namespace engine {

namespace {

template <class Pred>
Object* NearestUpward(Object* from, Pred handles) {
    for (Object* o = from; o; o = o->Parent())
        for (auto& c : o->Components())
            if (!c->IsDestroying() && c->IsActiveAndEnabled() && handles(*c)) return o;
    return nullptr;
}

Object* PointerHandler(Object* hit) {
    return NearestUpward(hit, [](const Component& c) { return c.HandlesPointer(); });
}

Object* DragHandler(Object* hit) {
    return NearestUpward(hit, [](const Component& c) { return c.HandlesDrag(); });
}

// Calls `fn` on each live component of `o` that answers `handles`; a handler
// may destroy or deactivate things, so the list is taken as references first.
template <class Pred, class Fn>
void Deliver(Object* o, Pred handles, Fn fn) {
    if (!o) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : o->Components())
        if (!c->IsDestroying() && c->IsActiveAndEnabled() && handles(*c)) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) fn(*c);
}

bool PointerPred(const Component& c) {
    return c.HandlesPointer();
}
bool DragPred(const Component& c) {
    return c.HandlesDrag();
}

// Depth-first in sibling order: the order things are drawn in.
// `world` is the point as seen; under a ViewTurn it is turned back into the
// subtree's own world before its rects are tested.
void CollectHit(Object* o, Vector2 world, Object*& top) {
    if (!o->ActiveSelf() || o->IsDestroying()) return;
    if (const ViewTurn* turn = o->GetComponent<ViewTurn>(); turn && turn->Enabled())
        world = turn->Unshow(world);
    for (auto& c : o->Components()) {
        Graphic* g = c->AsGraphic();
        if (g && g->raycastTarget && !g->IsDestroying() && g->Enabled() && g->ContainsWorldPoint(world)) {
            top = o;
            break;
        }
    }
    for (Object* child : o->Children()) CollectHit(child, world, top);
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : m_engine(engine) {}

Vector2 EventSystem::ScreenSize() const {
    return Camera::ScreenSize();
}

EventSystem* EventSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return FastCast<EventSystem>(Engine::Current().Input());
}

void EventSystem::SetScreenSize(int width, int height) {
    Camera::SetScreenSize(width, height);
}

bool EventSystem::KeyDownThisFrame(int key) const {
    return std::find(m_keysThisFrame.begin(), m_keysThisFrame.end(), key) != m_keysThisFrame.end();
}

Object* EventSystem::Raycast(Vector2 screen) const {
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    Vector2 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0}).XY();
    Object* top = nullptr;
    for (Object* root : m_engine.Roots()) CollectHit(root, world, top);
    return top;
}

void EventSystem::DispatchQueued() {
    m_keysThisFrame.clear();
    m_wheelThisFrame = 0;
    if (m_queue.empty()) return;  // most frames: no deque to make
    // Handlers may queue more (a test helper, a replay): those wait for the next frame.
    std::deque<InputEvent> events;
    events.swap(m_queue);
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                HandlePointerDown(e.position);
                break;
            case InputEvent::Kind::PointerMove:
                HandlePointerMove(e.position);
                break;
            case InputEvent::Kind::PointerUp:
                HandlePointerUp(e.position);
                break;
            case InputEvent::Kind::KeyDown:
                HandleKey(e.key);
                break;
            case InputEvent::Kind::Wheel:
                m_wheelThisFrame += e.key;
                break;
            case InputEvent::Kind::Text:
                if (!m_textStack.empty() && m_textStack.back().second.onText) {
                    auto onText = m_textStack.back().second.onText;  // it may close the field
                    onText(e.text);
                }
                break;
        }
    }
}

void EventSystem::HandlePointerDown(Vector2 p) {
    if (m_down) HandlePointerUp(m_position);  // a lost release: close the old press first
    m_down = true;
    m_position = p;
    Object* hit = Raycast(p);
    m_event = PointerEvent{};
    m_event.position = p;
    m_event.pressPosition = p;
    Object* target = PointerHandler(hit);
    m_pressed.Reset(target);
    m_event.pointerPress = target;
    m_dragCandidate.Reset(DragHandler(hit));
    m_dragTarget.Reset();
    Deliver(target, PointerPred, [this](Component& c) { c.OnPointerDown(m_event); });
}

void EventSystem::HandlePointerMove(Vector2 p) {
    m_event.delta = p - m_position;
    m_event.position = p;
    m_position = p;
    if (!m_down) return;
    m_event.pointerPress = m_pressed.Get();
    if (!m_event.dragging) {
        Object* candidate = m_dragCandidate.Get();
        if (!candidate || Vector2::Distance(p, m_event.pressPosition) <= dragThreshold) return;
        m_event.dragging = true;
        m_dragTarget.Reset(candidate);
        Deliver(candidate, DragPred, [this](Component& c) { c.OnBeginDrag(m_event); });
    }
    Deliver(m_dragTarget.Get(), DragPred, [this](Component& c) { c.OnDrag(m_event); });
}

void EventSystem::HandlePointerUp(Vector2 p) {
    if (!m_down) return;
    m_event.delta = p - m_position;
    m_event.position = p;
    m_position = p;
    m_down = false;
    Object* pressed = m_pressed.Get();
    m_event.pointerPress = pressed;
    Deliver(pressed, PointerPred, [this](Component& c) { c.OnPointerUp(m_event); });
    // Looked up after OnPointerUp: the press feedback shrinks the button, and a
    // release on its edge must still count.
    if (pressed && !m_event.dragging && PointerHandler(Raycast(p)) == pressed)
        Deliver(pressed, PointerPred, [this](Component& c) { c.OnPointerClick(m_event); });
    if (m_event.dragging)
        Deliver(m_dragTarget.Get(), DragPred, [this](Component& c) { c.OnEndDrag(m_event); });
    m_pressed.Reset();
    m_dragCandidate.Reset();
    m_dragTarget.Reset();
    m_event.dragging = false;
}

void EventSystem::CancelPointer() {
    Object* pressed = m_pressed.Get();
    Object* dragger = m_event.dragging ? m_dragTarget.Get() : m_dragCandidate.Get();
    m_pressed.Reset();
    m_dragCandidate.Reset();
    m_dragTarget.Reset();
    m_event.dragging = false;
    auto cancel = [this](Component& c) { c.OnPointerCancel(m_event); };
    if (pressed) Deliver(pressed, PointerPred, cancel);
    // Each component hears it once, even one that handles both.
    if (dragger == pressed)
        Deliver(
            dragger, [](const Component& c) { return c.HandlesDrag() && !c.HandlesPointer(); }, cancel);
    else
        Deliver(dragger, DragPred, cancel);
}

uint64_t EventSystem::PushBack(std::function<void()> handler) {
    const uint64_t token = m_nextBackToken++;
    m_backStack.emplace_back(token, std::move(handler));
    return token;
}

void EventSystem::RemoveBack(uint64_t token) {
    std::erase_if(m_backStack, [token](const auto& entry) { return entry.first == token; });
}

void EventSystem::Back() {
    if (m_backStack.empty()) {
        if (onBack) onBack();
        return;
    }
    // A copy: the handler usually closes its pop-up, which removes it from the stack.
    std::function<void()> top = m_backStack.back().second;
    if (top) top();
}

uint64_t EventSystem::PushTextFocus(TextSink sink) {
    const uint64_t token = m_nextBackToken++;
    m_textStack.emplace_back(token, std::move(sink));
    return token;
}

void EventSystem::RemoveTextFocus(uint64_t token) {
    for (auto it = m_textStack.begin(); it != m_textStack.end(); ++it) {
        if (it->first == token) {
            m_textStack.erase(it);
            return;
        }
    }
}

void EventSystem::RaiseTextFocus(uint64_t token) {
    for (auto it = m_textStack.begin(); it != m_textStack.end(); ++it) {
        if (it->first == token) {
            auto entry = std::move(*it);
            m_textStack.erase(it);
            m_textStack.push_back(std::move(entry));
            return;
        }
    }
}

void EventSystem::HandleKey(int key) {
    m_keysThisFrame.push_back(key);
    if ((key == kKeyBackspace || key == kKeyReturn) && !m_textStack.empty() &&
        m_textStack.back().second.onKey) {
        auto onKey = m_textStack.back().second.onKey;
        onKey(key);
    }
    if (key == kKeyEscape) Back();
    if (key == kKeyF3) {
        DebugOverlay::Set(!DebugOverlay::On());
        if (onToggleDebug) onToggleDebug();
    }
    if (onKey) onKey(key);
}

}  // namespace engine
