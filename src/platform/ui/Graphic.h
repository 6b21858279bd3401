#pragma once
// UI elements. The canvas is 1080x1920 reference units under a root scaled by
// 1/192, so canvas units and world units live in one hierarchy and everything
// draws in hierarchy order (sibling order is draw order, later on top).
//
// A Graphic is a rectangle of `size` around its object's position (pivot
// 0.5, 0.5 = centred), turned and scaled with the object's world transform.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Sprite.h"

namespace engine {

class Graphic : public Component {
public:
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    Color color = Color::White();
    bool raycastTarget = true;  // takes part in pointer hit tests

    // The four world corners: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(Vector2 out[4]) const;
    bool ContainsWorldPoint(Vector2 p) const;
};

enum class FillMethod { None, Horizontal, Radial360 };

class Image : public Graphic {
public:
    SpritePtr sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;    // 0..1
    bool fillClockwise = true;  // Radial360, starting at the top
    bool preserveAspect = false;
};

// Text with <size=N>...</size> and <color=#RRGGBB>...</color> markup.
enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;  // in size units; a <size=N> tag is in the same units
    float sizeUnit = 1;   // canvas units per size unit (texts whose markup names small sizes)
    bool bold = false;
    bool bestFit = false;  // shrink to fit the width of `size` instead of spilling over
    TextAlign align = TextAlign::Center;
};

struct TextRun {
    std::string text;
    float size;
    Color color;
};
// Splits markup into runs; unknown or broken tags are kept as plain text.
std::vector<TextRun> ParseMarkup(const std::string& markup, float baseSize, Color baseColor);
// The text without its tags.
std::string StripMarkup(const std::string& markup);

// A two-point (or more) line in world space, drawn with a width in world units.
class LineRenderer : public Component {
public:
    std::vector<Vector3> points;
    float width = 0.03f;
    Color color = Color::White();
    void SetPositionCount(int n) { points.resize(static_cast<size_t>(std::max(0, n))); }
    int PositionCount() const { return static_cast<int>(points.size()); }
    void SetPosition(int i, Vector3 p) {
        if (i >= 0 && i < PositionCount()) points[static_cast<size_t>(i)] = p;
    }
};

// A burst of sprites that fly out, fall, spin and fade: confetti, sparkles.
class ParticleBurst : public Component {
public:
    SpritePtr sprite;
    std::vector<Color> colors{Color::White()};
    int count = 60;
    float lifetime = 2.0f;    // seconds
    float speed = 900;        // canvas units per second, at launch
    float gravity = -1200;    // canvas units per second squared
    float particleSize = 24;  // canvas units
    bool playOnAwake = false;

    void Play();
    void Stop();  // also clears the particles in flight
    bool IsPlaying() const { return !m_particles.empty(); }

    // Position and velocity in the burst object's own space (canvas units
    // under the canvas); angle in degrees, spin in degrees per second. color.a
    // fades from baseAlpha to 0 over the last part of the lifetime.
    struct Particle {
        Vector2 position, velocity;
        float age, angle, spin;
        Color color;
        float baseAlpha = 1;
    };
    const std::vector<Particle>& Particles() const { return m_particles; }
    void Awake() override;
    void Update() override;

private:
    std::vector<Particle> m_particles;
};

// Calls handlers of its own: the scene binds pointer and drag events with it.
class EventTrigger : public Component {
public:
    std::function<void(PointerEvent&)> onPointerDown, onPointerUp, onClick;
    std::function<void(PointerEvent&)> onBeginDrag, onDrag, onEndDrag;
    bool HandlesPointer() const override { return onPointerDown || onPointerUp || onClick; }
    bool HandlesDrag() const override { return onBeginDrag || onDrag || onEndDrag; }
    void OnPointerDown(PointerEvent& e) override {
        if (onPointerDown) onPointerDown(e);
    }
    void OnPointerUp(PointerEvent& e) override {
        if (onPointerUp) onPointerUp(e);
    }
    void OnPointerClick(PointerEvent& e) override {
        if (onClick) onClick(e);
    }
    void OnBeginDrag(PointerEvent& e) override {
        if (onBeginDrag) onBeginDrag(e);
    }
    void OnDrag(PointerEvent& e) override {
        if (onDrag) onDrag(e);
    }
    void OnEndDrag(PointerEvent& e) override {
        if (onEndDrag) onEndDrag(e);
    }
};

}  // namespace engine
