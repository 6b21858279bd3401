/*
 * Runs a particle simulation over one vector: Play appends a batch, Update ages, moves and fades
 * each particle before erasing the expired ones, and Stop empties it. Calling Play during a burst
 * adds to the particles in flight instead of restarting them.
 */
#include "engine/ui/ParticleBurst.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
constexpr float kFadeStart = 0.6f;  // share of the lifetime before the fade begins
}

void ParticleBurst::Awake() {
    if (playOnAwake) Play();
}

void ParticleBurst::Play() {
    Random& rng = Rng();
    const size_t palette = colors.size();
    m_particles.reserve(m_particles.size() + static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        Particle p{};
        Vector2 dir = Rotate({0, 1}, rng.Range(0.0f, 360.0f));
        // A spread of speeds reads as a burst rather than a ring.
        p.velocity = dir * (speed * rng.Range(0.35f, 1.0f));
        p.angle = rng.Range(0.0f, 360.0f);
        p.spin = rng.Range(-540.0f, 540.0f);
        p.color =
            palette ? colors[static_cast<size_t>(rng.Range(0, static_cast<int>(palette)))] : Color::White();
        p.baseAlpha = p.color.a;
        m_particles.push_back(p);
    }
}

void ParticleBurst::Stop() {
    m_particles.clear();
}

void ParticleBurst::Update() {
    float dt = GameTime().deltaTime;
    // The floor keeps the division below finite when lifetime is zero or negative; such particles
    // go once their age reaches 0.0001 seconds.
    float life = std::max(lifetime, 1e-4f);
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        float t = p.age / life;
        // With a lifetime of 2, a particle aged 1.6 has t = 0.8, so its fade is 0.2 / 0.4 = 0.5.
        float fade = t <= kFadeStart ? 1.0f : Clamp01((1.0f - t) / (1.0f - kFadeStart));
        p.color.a = p.baseAlpha * fade;
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [life](const Particle& p) { return p.age >= life; }),
                      m_particles.end());
}

}  // namespace engine
