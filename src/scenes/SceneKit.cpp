/*
 * Builds a scene's objects from sizes and positions in canvas units, and adds two small components
 * that run on them. The builders after the camera one all go through MakeObject for parent and
 * position, MakeBackground and MakeButton by way of MakeImage. FollowColliderEnabled works on
 * physics steps, Pulse on frames.
 */
#include "scenes/SceneKit.h"

#include <algorithm>
#include <cmath>

#include "backends/physics/Physics2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace scenes {

// The canvas is created without a parent, beside the camera. Its scale turns 1920 canvas units
// into 1920 / 192 = 10 world units, twice the orthographicSize of 5.
engine::Object* MakeCameraAndCanvas(engine::Engine& eng, engine::Camera** camera) {
    engine::Object* camObj = eng.CreateObject("Main Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 5.0f;
    if (camera) *camera = cam;
    engine::Object* canvas = eng.CreateObject("Canvas");
    canvas->SetLocalScale({kCanvasToWorld, kCanvasToWorld, 1});
    return canvas;
}

engine::Object* MakeObject(engine::Object* parent, const std::string& name, engine::Vector2 pos) {
    engine::Object* o = parent->GetEngine().CreateObject(name, parent);
    o->SetLocalPosition(pos);
    return o;
}

engine::Image* MakeImage(engine::Object* parent, const std::string& name, const std::string& asset,
                         engine::Vector2 size, engine::Vector2 pos) {
    auto* img = MakeObject(parent, name, pos)->AddComponent<engine::Image>();
    if (!asset.empty()) img->sprite = engine::LoadSprite(asset);
    img->size = size;
    // Plain pictures stay out of pointer hit tests; MakeButton turns this back on for its own
    // image.
    img->raycastTarget = false;
    return img;
}

engine::Image* MakeBackground(engine::Object* parent) {
    engine::Image* img = MakeImage(parent, "Background", "ui/background.svg", {kCanvasWidth, kCanvasHeight});
    img->pictureDensity = 0.5f;
    return img;
}

engine::Image* MakeRect(engine::Object* parent, const std::string& name, engine::Color color,
                        engine::Vector2 size, engine::Vector2 pos) {
    auto* img = MakeObject(parent, name, pos)->AddComponent<engine::Image>();
    img->color = color;
    img->size = size;
    img->raycastTarget = false;
    return img;
}

engine::Text* MakeText(engine::Object* parent, const std::string& name, const std::string& text,
                       float fontSize, engine::Vector2 size, engine::Vector2 pos, engine::Color color) {
    auto* t = MakeObject(parent, name, pos)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = size;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

engine::Button* MakeButton(engine::Object* parent, const std::string& name, const std::string& asset,
                           engine::Vector2 size, engine::Vector2 pos,
                           std::function<void(const std::string&)> handler, const std::string& command,
                           const std::string& label) {
    engine::Image* img = MakeImage(parent, name, asset, size, pos);
    img->raycastTarget = true;
    engine::Button* b = engine::Button::Bind(&img->GetObject(), std::move(handler), command);
    if (!label.empty()) {
        // A 400x100 button gets 36-unit text in a 360x80 box. MakeText keeps the label out of hit
        // tests, so a press on it can land on the image.
        engine::Text* t =
            MakeText(&img->GetObject(), "Label", label, size.y * 0.36f, {size.x * 0.9f, size.y * 0.8f});
        t->bold = true;
    }
    return b;
}

void FollowColliderEnabled::FixedUpdate() {
    engine::Object* parent = GetObject().Parent();
    engine::Collider2D* own = m_own.Get();
    engine::CircleCollider2D* piece = m_piece.Get();
    // While either collider is missing, the lookup repeats on every step until both are found.
    if (!own || own->IsDestroying() || !piece || piece->IsDestroying() || parent != m_parent) {
        m_parent = parent;
        own = GetObject().GetComponent<engine::Collider2D>();
        piece = parent ? parent->GetComponent<engine::CircleCollider2D>() : nullptr;
        m_own.Reset(own);
        m_piece.Reset(piece);
    }
    if (own && piece && own->Enabled() != piece->Enabled()) own->SetEnabled(piece->Enabled());
}

// Rounds up to whole periods: 5 seconds at a period of 1.2 is 4.17 breaths, so 5 breaths or 6
// seconds. A period of zero or less gives 0, and Update then returns before dividing by it.
float Pulse::BreathingTime() const {
    return period > 0 ? std::ceil(settleAfter / period) * period : 0;
}

void Pulse::Update() {
    float end = BreathingTime();
    if (m_t >= end) return;
    // The clamp makes m_t land exactly on end, which turns WantsFrames false.
    m_t = std::min(end, m_t + engine::GameTime().deltaTime);
    // The last breath ends exactly at the object's own size.
    float k = m_t < end ? 1.0f + amplitude * std::sin(2.0f * engine::kPi * m_t / period) : 1.0f;
    // Scales m_base, not the current scale, so breaths do not compound.
    GetObject().SetLocalScale(m_base * k);
}

}  // namespace scenes
