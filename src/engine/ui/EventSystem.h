#pragma once
// The event system: turns raw input into pointer, drag and key events for the
// objects under the pointer, and runs the back stack on Esc.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Input.h"

namespace engine {

class Camera;

// Delivers pointer events to the top-most Graphic under the pointer, and drag
// events to the nearest ancestor that handles drags once the pointer has moved
// more than `dragThreshold` pixels. Esc is the back button (onBack).
class EventSystem : public InputBackend {
public:
    explicit EventSystem(Engine& engine);
    void Queue(const InputEvent& e) { m_queue.push_back(e); }
    void DispatchQueued() override;

    // Screen size and the camera that converts between screen and world.
    // Also sets the size every Camera letterboxes into (Camera::SetScreenSize).
    void SetScreenSize(int width, int height);
    Vector2 ScreenSize() const;
    float dragThreshold = 10;  // pixels
    // The back button (Esc). Screens and pop-ups push a handler when they open
    // and remove it when they close (BackHandler does both); Esc runs the top
    // handler only. With nothing on the stack, onBack runs: the app's last word.
    uint64_t PushBack(std::function<void()> handler);
    void RemoveBack(uint64_t token);  // an unknown token is ignored
    void Back();                      // what Esc does
    size_t BackDepth() const { return m_backStack.size(); }
    std::function<void()> onBack;
    // F3 switches the debug overlay (DebugOverlay, which Physics2D::DebugDraw
    // reads), then calls this.
    std::function<void()> onToggleDebug;
    std::function<void(int)> onKey;

    // Typing. The newest text field that asked for the keyboard gets the typed
    // and pasted text, Backspace and Return; Esc stays the back button.
    struct TextSink {
        std::function<void(const std::string&)> onText;
        std::function<void(int key)> onKey;  // kKeyBackspace, kKeyReturn
    };
    uint64_t PushTextFocus(TextSink sink);
    void RemoveTextFocus(uint64_t token);
    // Moves a field already on the stack to its top (a click on it).
    void RaiseTextFocus(uint64_t token);
    bool HasTextFocus() const { return !m_textStack.empty(); }
    uint64_t TextFocusTop() const { return m_textStack.empty() ? 0 : m_textStack.back().first; }
    void TypeText(const std::string& text) { Queue({InputEvent::Kind::Text, {}, 0, text}); }
    void PressKey(int key) { Queue({InputEvent::Kind::KeyDown, {}, key}); }
    // Mouse wheel notches, away from the player (scrolling up) > 0.
    void Scroll(int notches) { Queue({InputEvent::Kind::Wheel, {}, notches}); }

    // Ends the press under way, if any, with no release: the pressed object and
    // the drag's object get OnPointerCancel, and nothing more of this press
    // reaches anyone (no click, no end of drag). A pop-up that opens does this.
    void CancelPointer();

    // Test helpers: a whole press, drag and release through the queue.
    void PointerDown(Vector2 screen) { Queue({InputEvent::Kind::PointerDown, screen}); }
    void PointerMove(Vector2 screen) { Queue({InputEvent::Kind::PointerMove, screen}); }
    void PointerUp(Vector2 screen) { Queue({InputEvent::Kind::PointerUp, screen}); }

    // The object a hit test at this screen point finds, top-most first.
    Object* Raycast(Vector2 screen) const;
    // The event system installed on the current engine (Engine::SetInput).
    static EventSystem* Current();

    // The state Input reads.
    bool PointerIsDown() const { return m_down; }
    Vector2 PointerPosition() const { return m_position; }
    bool KeyDownThisFrame(int key) const;
    int WheelStepsThisFrame() const { return m_wheelThisFrame; }

private:
    void HandlePointerDown(Vector2 p);
    void HandlePointerMove(Vector2 p);
    void HandlePointerUp(Vector2 p);
    void HandleKey(int key);

    Engine& m_engine;
    std::deque<InputEvent> m_queue;
    Ref<Object> m_pressed;
    Ref<Object> m_dragCandidate;  // the drag handler found at the press
    Ref<Object> m_dragTarget;     // set once the pointer passed the threshold
    PointerEvent m_event;
    Vector2 m_position;
    std::vector<int> m_keysThisFrame;
    int m_wheelThisFrame = 0;
    bool m_down = false;
    std::vector<std::pair<uint64_t, std::function<void()>>> m_backStack;  // oldest first
    std::vector<std::pair<uint64_t, TextSink>> m_textStack;               // oldest first
    uint64_t m_nextBackToken = 1;
};

}  // namespace engine
