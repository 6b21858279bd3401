#pragma once
// Pointer input. The mouse is the single touch. Screen coordinates are pixels
// of the window with the origin at the bottom-left and y up.
#include <deque>
#include <vector>

#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace engine {

class Camera;
class Component;

struct PointerEvent {
    Vector2 position;  // screen pixels
    Vector2 delta;     // since the last event of this touch
    Vector2 pressPosition;
    Object* pointerPress = nullptr;  // the object that took the pointer-down
    bool dragging = false;
};

// Raw input as a window or a test feeds it; dispatched at the start of a frame.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown };
    Kind kind;
    Vector2 position;  // screen pixels, y up
    int key = 0;       // KeyDown: one of the Key values below
};

enum Key { kKeyEscape = 27, kKeyF3 = 0x40000000 + 60 };

// The current pointer state, read by game code (touch count, position).
class Input {
public:
    static int TouchCount();
    static Vector2 MousePosition();
    static bool GetMouseButton();
    static bool GetKeyDown(int key);  // this frame
};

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
    float dragThreshold = 10;      // pixels
    std::function<void()> onBack;  // Esc
    // F3 switches the physics debug overlay (Physics2D::SetDebugDraw), then calls this.
    std::function<void()> onToggleDebug;
    std::function<void(int)> onKey;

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
    bool m_down = false;
};

// Orthographic camera: shows `orthographicSize` * 2 world units from the
// bottom of its viewport to the top. The viewport is the letterboxed
// 1080x1920-proportioned rectangle inside the screen.
class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color background = Color::Hex(0x1b1410);
    static Camera* Main();

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Screen pixels (y up) to world; z is the depth in front of the camera and
    // comes back as the world z.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The letterboxed viewport in screen pixels: x, y (bottom-left), w, h.
    void Viewport(float out[4]) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;

    // The screen every camera draws into, in pixels (default 540x960). The
    // window, the off-screen renderer and EventSystem::SetScreenSize set it.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenSize();
    static constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine
