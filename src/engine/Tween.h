#pragma once
// Tweens: a position (world or local), a scale or a float value moved to a
// target over a time, after an optional delay, along an easing curve; and
// scale punches, a decaying wobble that ends where it started.
//
// Nothing is written while a tween waits out its delay; its start value is
// read on its first running frame. The last update writes the exact target.
// A tween whose target object is destroyed is dropped without callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Object;

enum class Ease { OutExpo, OutBack, InBack, Linear, Punch };

// The curve value at ratio t in 0..1 (OutBack and InBack overshoot 1.70158).
float Evaluate(Ease ease, float t);

class Tween {
public:
    enum class Kind { Move, MoveLocal, Scale, Value, PunchScale };

    Tween& SetDelay(float seconds) {
        m_delay = seconds;
        return *this;
    }
    Tween& SetEase(Ease ease) {
        m_ease = ease;
        return *this;
    }
    Tween& OnUpdate(std::function<void(float)> fn) {
        m_onUpdateFloat = std::move(fn);
        return *this;
    }
    Tween& OnUpdateVector(std::function<void(Vector3)> fn) {
        m_onUpdateVector = std::move(fn);
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        m_onComplete = std::move(fn);
        return *this;
    }
    uint64_t Id() const { return m_id; }
    Kind GetKind() const { return m_kind; }

private:
    friend class TweenManager;
    Kind m_kind = Kind::Value;
    Ref<Object> m_target;
    uint64_t m_id = 0;
    Vector3 m_from, m_to;  // Value tweens use x
    float m_duration = 0;
    float m_delay = 0;
    float m_elapsed = 0;
    bool m_started = false;
    bool m_done = false;
    Ease m_ease = Ease::OutExpo;
    std::function<void(float)> m_onUpdateFloat;
    std::function<void(Vector3)> m_onUpdateVector;
    std::function<void()> m_onComplete;
};

class TweenManager {
public:
    Tween& Move(Object* target, Vector3 worldTo, float seconds);
    Tween& MoveLocal(Object* target, Vector3 localTo, float seconds);
    Tween& Scale(Object* target, Vector3 to, float seconds);
    // Calls OnUpdate with the value; the owner's destruction drops it.
    Tween& Value(Object* owner, float from, float to, float seconds);
    // Swells the scale by up to `amount` and returns it to where it started.
    Tween& PunchScale(Object* target, Vector3 amount, float seconds);

    void Cancel(uint64_t id);
    void CancelAll(Object* target);
    bool IsTweening(Object* target) const;
    size_t Count() const;
    void Update(float dt);
    void Clear() { m_tweens.clear(); }

private:
    Tween& Add(Tween::Kind kind, Object* target, Vector3 to, float seconds);
    void Apply(Tween& t, float ratio);
    std::vector<std::unique_ptr<Tween>> m_tweens;
    uint64_t m_nextId = 1;
};

}  // namespace engine
