// One of each engine feature on the portrait canvas: an SVG background and
// logo, markup text, a button that counts its clicks and throws sparks, a
// slider with a horizontal fill, a radial timer ring, a line, and tweens that
// run for ever (a punching logo and a coin shuttling along its rail).
#include "scenes/sandbox/Sandbox.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace scenes {

namespace {

using engine::Color;
using engine::Object;
using engine::Vector2;

constexpr float kCanvasScale = 1.0f / 192;  // canvas units to world units

Object* Child(Object* parent, const std::string& name, Vector2 pos) {
    Object* o = parent->GetEngine().CreateObject(name, parent);
    o->SetLocalPosition(pos);
    return o;
}

engine::Image* Picture(Object* parent, const std::string& name, const std::string& asset, Vector2 size,
                       Vector2 pos) {
    auto* img = Child(parent, name, pos)->AddComponent<engine::Image>();
    if (!asset.empty()) img->sprite = engine::LoadSprite(asset);
    img->size = size;
    img->raycastTarget = false;
    return img;
}

engine::Text* Label(Object* parent, const std::string& name, const std::string& text, float fontSize,
                    Vector2 size, Vector2 pos, Color color = Color::White()) {
    auto* t = Child(parent, name, pos)->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = size;
    t->color = color;
    return t;
}

// Fills the timer ring once every `period` seconds, then starts over.
class TimerRing : public engine::Component {
public:
    float period = 3.0f;
    void Update() override {
        auto* img = GetObject().GetComponent<engine::Image>();
        if (!img) return;
        m_t = std::fmod(m_t + engine::GameTime().deltaTime, period);
        img->fillAmount = m_t / period;
    }
    bool WantsFrames() const override { return true; }  // it fills by the frame

private:
    float m_t = 0.6f;  // starts part-filled so a first picture shows the fill
};

// Moves its object between two local x positions for ever.
class Shuttle : public engine::Component {
public:
    float halfSpan = 380;  // canvas units either side of the start
    float seconds = 1.4f;
    void Start() override {
        m_home = GetObject().LocalPosition();
        Go(1);
    }

private:
    void Go(int side) {
        engine::Ref<engine::Component> self(this);
        engine::Tweens()
            .MoveLocal(&GetObject(), m_home + engine::Vector3{halfSpan * side, 0, 0}, seconds)
            .SetEase(engine::Ease::OutBack)
            .OnComplete([self, this, side] {
                if (self) Go(-side);
            });
    }
    engine::Vector3 m_home;
};

}  // namespace

void BuildSandbox(engine::Engine& engine) {
    Object* cameraObject = engine.CreateObject("Main Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    camera->background = Color::Hex(0x0e1a2b);

    Object* canvas = engine.CreateObject("Canvas");
    canvas->SetLocalScale({kCanvasScale, kCanvasScale, 1});
    Picture(canvas, "Background", "dev/background.svg", {1080, 1920}, {});

    Label(canvas, "Title", "<size=120>Sandbox</size>\n<color=#ffd27a>engine</color> showcase", 56,
          {1000, 260}, {0, 720})
        ->bold = true;

    // The logo punches every 1.5 s inside a ring that fills like a timer.
    auto* ring = Picture(canvas, "TimerRing", "dev/ring.svg", {440, 440}, {0, 330});
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->GetObject().AddComponent<TimerRing>();
    auto* logo = Picture(canvas, "Logo", "dev/logo.svg", {340, 340}, {0, 330});
    Object* logoObject = &logo->GetObject();
    logoObject->AddComponent<engine::EventTrigger>()->onClick = [](engine::PointerEvent&) {
        spdlog::info("sandbox: the logo was clicked");
    };
    logo->raycastTarget = true;
    auto* punch = logoObject->AddComponent<engine::Component>();
    punch->InvokeRepeating(
        "punch",
        [logoObject] {
            engine::Tweens().PunchScale(logoObject, {0.12f, 0.12f, 0}, 0.6f);
        },
        0.2f, 1.5f);

    // A panel holding the button and the slider.
    auto* panel = Picture(canvas, "Panel", "dev/panel.svg", {920, 640}, {0, -250});
    Object* panelObject = &panel->GetObject();
    auto* counter =
        Label(panelObject, "Counter", "Press the button", 52, {820, 90}, {0, 220}, Color::Hex(0x4a2c12));
    counter->bold = true;

    auto* sparks = Child(panelObject, "Sparks", {0, 40})->AddComponent<engine::ParticleBurst>();
    sparks->sprite = engine::LoadSprite("dev/spark.svg");
    sparks->colors = {Color::Hex(0xffd27a), Color::Hex(0xff6f59), Color::Hex(0x7fdc5a), Color::Hex(0x6fc3ff)};
    sparks->count = 40;
    sparks->particleSize = 34;
    sparks->lifetime = 1.2f;

    auto* button = Picture(panelObject, "Button", "dev/button.svg", {480, 160}, {0, 60});
    button->raycastTarget = true;
    Label(&button->GetObject(), "Label", "Press me", 60, {440, 120}, {0, 6})->bold = true;
    auto clicks = std::make_shared<int>(0);
    engine::Ref<engine::Text> counterRef(counter);
    engine::Ref<engine::ParticleBurst> sparksRef(sparks);
    engine::Button::Bind(
        &button->GetObject(),
        [clicks, counterRef, sparksRef](const std::string& what) {
            ++*clicks;
            spdlog::info("sandbox: '{}' clicked {} times", what, *clicks);
            if (auto* t = counterRef.Get())
                t->text =
                    "Clicked <color=#2f9a2a><size=64>" + std::to_string(*clicks) + "</size></color> times";
            if (auto* s = sparksRef.Get()) s->Play();
        },
        "press");

    // Slider: a track, a fill that follows the value, a knob as the handle.
    Object* sliderObject = Child(panelObject, "Slider", {0, -170});
    auto* track = sliderObject->AddComponent<engine::Image>();
    track->size = {760, 36};
    track->color = Color::Hex(0x8a6432, 0.35f);
    auto* fill = Picture(sliderObject, "Fill", "", {760, 36}, {});
    fill->color = Color::Hex(0xff9f43);
    fill->fillMethod = engine::FillMethod::Horizontal;
    auto* knob = Picture(sliderObject, "Handle", "dev/knob.svg", {96, 96}, {});
    auto* valueText = Label(panelObject, "Value", "", 40, {760, 60}, {0, -95}, Color::Hex(0x4a2c12));
    auto* slider = sliderObject->AddComponent<engine::Slider>();
    slider->trackWidth = 760;
    slider->handle = &knob->GetObject();
    engine::Ref<engine::Image> fillRef(fill);
    engine::Ref<engine::Text> valueRef(valueText);
    slider->onValueChanged = [fillRef, valueRef](float v) {
        if (auto* f = fillRef.Get()) f->fillAmount = v;
        if (auto* t = valueRef.Get())
            t->text = "Volume <color=#c0392b>" + std::to_string(static_cast<int>(std::lround(v * 100))) +
                      "%</color>";
    };
    slider->SetValue(0.65f);

    // A coin shuttling along a rail drawn with a line.
    Object* rail = engine.CreateObject("Rail");
    auto* line = rail->AddComponent<engine::LineRenderer>();
    line->points = {{-400 * kCanvasScale, -720 * kCanvasScale, 0},
                    {400 * kCanvasScale, -720 * kCanvasScale, 0}};
    line->width = 10 * kCanvasScale;
    line->color = Color::Hex(0xffd27a, 0.6f);
    rail->SetParent(canvas, false);  // drawn after the panel, before the coin
    auto* coin = Picture(canvas, "Coin", "dev/logo.svg", {110, 110}, {0, -720});
    coin->GetObject().AddComponent<Shuttle>();
}

}  // namespace scenes
