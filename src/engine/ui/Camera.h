#pragma once
// The camera that maps world units to screen pixels.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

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
    // The same for a point of `seenIn`'s subtree, which a ViewTurn above it may show turned.
    Vector3 WorldToScreenPoint(Vector3 world, const Object& seenIn) const;
    Vector3 ScreenToWorldPoint(Vector3 screen, const Object& seenIn) const;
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
