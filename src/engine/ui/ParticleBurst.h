#pragma once
// A burst of particles: confetti, sparkles.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Sprite.h"

namespace engine {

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
    bool WantsFrames() const override { return IsPlaying(); }

private:
    std::vector<Particle> m_particles;
};

}  // namespace engine
