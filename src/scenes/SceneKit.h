#pragma once
// Small builders that scenes use to lay out their objects in canvas units
// (the 1080x1920 portrait canvas, origin at its centre, y up).
#include <functional>
#include <string>

#include "backends/physics/CircleCollider2D.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace scenes {

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;
constexpr float kCanvasToWorld = 1.0f / 192;  // the camera shows 10 world units top to bottom

// A camera showing 10 world units top to bottom, and a canvas root under it.
engine::Object* MakeCameraAndCanvas(engine::Engine& eng, engine::Camera** camera = nullptr);

engine::Object* MakeObject(engine::Object* parent, const std::string& name, engine::Vector2 pos = {});
engine::Image* MakeImage(engine::Object* parent, const std::string& name, const std::string& asset,
                         engine::Vector2 size, engine::Vector2 pos = {});
// The backdrop of a screen over the whole canvas: smooth gradients, so its
// picture is made at half the size it is shown (a quarter of the memory: 2 MB
// instead of 8 at 1400x1900) and stretched, which looks the same.
engine::Image* MakeBackground(engine::Object* parent);
engine::Image* MakeRect(engine::Object* parent, const std::string& name, engine::Color color,
                        engine::Vector2 size, engine::Vector2 pos = {});
engine::Text* MakeText(engine::Object* parent, const std::string& name, const std::string& text,
                       float fontSize, engine::Vector2 size, engine::Vector2 pos = {},
                       engine::Color color = engine::Color::White());
// A picture button that calls the handler with its bound text.
engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& asset,
                           engine::Vector2 size, engine::Vector2 pos,
                           std::function<void(const std::string&)> handler, const std::string& command,
                           const std::string& label = {});

// A soft breathing scale for glows and highlights (scene decoration). It
// breathes for a while each time it is shown, then rests at its own size: a
// table left waiting keeps its glow but costs no frames.
class Pulse : public engine::Component {
public:
    float amplitude = 0.08f;   // of the object's scale
    float period = 1.2f;       // seconds
    float settleAfter = 6.0f;  // seconds of breathing, rounded up to whole breaths
    void OnEnable() override { m_t = 0; }
    void Start() override { m_base = GetObject().LocalScale(); }
    void Update() override;
    bool WantsFrames() const override { return m_t < BreathingTime(); }
    const engine::Vector3& BaseScale() const { return m_base; }  // the object's own size

private:
    float BreathingTime() const;
    engine::Vector3 m_base{1, 1, 1};
    float m_t = 0;
};

// Keeps a child collider switched on only while its piece's own collider is:
// a guard around a piece that lies in a tray guards nothing.
class FollowColliderEnabled : public engine::Component {
public:
    void FixedUpdate() override;

private:
    // Looked up once, again only when one goes or the guard changes parent
    // (this runs every step for every light piece).
    engine::Ref<engine::Collider2D> m_own;
    engine::Ref<engine::CircleCollider2D> m_piece;
    const engine::Object* m_parent = nullptr;
};

}  // namespace scenes
