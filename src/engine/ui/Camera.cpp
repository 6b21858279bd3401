/*
 * Maps between world units and screen pixels through a viewport of fixed aspect centred in the
 * window. Cameras enter a shared list on Awake and leave it on OnDestroy, and Main searches that
 * list from the newest back. The screen size is shared by all cameras, so a resize affects every
 * later conversion.
 */
#include "engine/ui/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Input.h"
#include "engine/ui/ViewTurn.h"

namespace engine {

namespace {
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
Vector2 g_screen{540, 960};
}  // namespace

void Camera::SetScreenSize(int width, int height) {
    // At least one pixel each way, because Viewport divides by the height.
    g_screen = {static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))};
}

Vector2 Camera::ScreenSize() {
    return g_screen;
}

void Camera::Awake() {
    LiveCameras().push_back(this);
}

// Main dereferences every pointer it visits, so a destroyed camera must not stay in the list.
void Camera::OnDestroy() {
    auto& cams = LiveCameras();
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

Camera* Camera::Main() {
    auto& cams = LiveCameras();
    // The list spans engines, so without a current one there is nothing to match a camera against.
    if (!Engine::HasCurrent()) return nullptr;
    const Engine& running = Engine::Current();
    // The running engine's newest enabled one; a scene with its own camera over a surviving one wins.
    for (auto it = cams.rbegin(); it != cams.rend(); ++it)
        if (&(*it)->GetObject().GetEngine() == &running && (*it)->IsActiveAndEnabled()) return *it;
    return nullptr;
}

void Camera::Viewport(float out[4]) const {
    const float aspect = kCanvasWidth / kCanvasHeight;
    float w = g_screen.x, h = g_screen.y;
    if (w / h > aspect) {  // wider than the canvas: bars left and right
        out[3] = h;
        out[2] = h * aspect;
        out[0] = (w - out[2]) * 0.5f;
        out[1] = 0;
    } else {  // taller: bars top and bottom
        out[2] = w;
        out[3] = w / aspect;
        out[0] = 0;
        out[1] = (h - out[3]) * 0.5f;
    }
}

float Camera::PixelsPerUnit() const {
    float vp[4];
    Viewport(vp);
    // orthographicSize is half the visible height: a viewport 960 pixels high with size 5 gives 96
    // pixels per unit. The floor keeps a zero size from dividing by zero.
    return vp[3] / (2.0f * std::max(orthographicSize, 1e-6f));
}

// The camera's own position lands in the middle of the viewport, not of the canvas origin; z
// becomes the distance from the camera along that axis.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    float vp[4];
    Viewport(vp);
    float ppu = PixelsPerUnit();
    Vector3 eye = GetObject().Position();
    return {vp[0] + vp[2] * 0.5f + (world.x - eye.x) * ppu, vp[1] + vp[3] * 0.5f + (world.y - eye.y) * ppu,
            world.z - eye.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float vp[4];
    Viewport(vp);
    float ppu = PixelsPerUnit();
    Vector3 eye = GetObject().Position();
    return {eye.x + (screen.x - vp[0] - vp[2] * 0.5f) / ppu, eye.y + (screen.y - vp[1] - vp[3] * 0.5f) / ppu,
            eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, const Object& seenIn) const {
    const Vector2 seen = ViewTurn::Shown(seenIn, world.XY());
    return WorldToScreenPoint({seen.x, seen.y, world.z});
}

// Undoes the overload above in reverse order: first back to world units, then out of the turn.
// Swapping the steps would hand pixels to ViewTurn.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen, const Object& seenIn) const {
    const Vector3 seen = ScreenToWorldPoint(screen);
    const Vector2 world = ViewTurn::Unshown(seenIn, seen.XY());
    return {world.x, world.y, seen.z};
}

}  // namespace engine
