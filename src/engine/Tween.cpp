/*
 * Runs the tweens: the creating calls append a record through Add, and Update carries each one
 * through delay, start, progress and completion. Evaluate bends the elapsed ratio, and Apply turns
 * the result into a position, scale or float and reports it to the update callback. Finished,
 * cancelled and orphaned tweens are only marked done while the list is being walked; the end of
 * Update erases them together.
 */
#include "engine/Tween.h"

#include <algorithm>

#include "engine/Object.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    constexpr float s = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutExpo:
            // The formula alone gives 1 - 2^-10, about 0.999, at t = 1, so the end is pinned to 1.
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::OutBack: {
            float u = t - 1.0f;
            // Starts at 0 (u = -1), peaks near 1.1 at about t = 0.58 and settles at 1. Blending
            // must therefore be unclamped, or the overshoot would be lost.
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InBack:
            return t * t * ((s + 1.0f) * t - s);
        case Ease::Punch:
            // One and a half swings that die away: up at once, back through the
            // start, and exactly at the start again at t = 1.
            return std::sin(3.0f * kPi * t) * (1.0f - t);
    }
    return t;
}

// The returned reference is for chaining the setters at once: the record is destroyed by the
// Update that finds it done, or by Clear. A negative duration becomes 0, which completes on the
// first running frame.
Tween& TweenManager::Add(Tween::Kind kind, Object* target, Vector3 to, float seconds) {
    auto t = std::make_unique<Tween>();
    t->m_kind = kind;
    t->m_target.Reset(target);
    t->m_to = to;
    t->m_duration = std::max(0.0f, seconds);
    t->m_id = m_nextId++;
    if (kind == Tween::Kind::PunchScale) t->m_ease = Ease::Punch;
    m_tweens.push_back(std::move(t));
    return *m_tweens.back();
}

Tween& TweenManager::Move(Object* target, Vector3 worldTo, float seconds) {
    return Add(Tween::Kind::Move, target, worldTo, seconds);
}

Tween& TweenManager::MoveLocal(Object* target, Vector3 localTo, float seconds) {
    return Add(Tween::Kind::MoveLocal, target, localTo, seconds);
}

Tween& TweenManager::Scale(Object* target, Vector3 to, float seconds) {
    return Add(Tween::Kind::Scale, target, to, seconds);
}

Tween& TweenManager::Value(Object* owner, float from, float to, float seconds) {
    Tween& t = Add(Tween::Kind::Value, owner, {to, 0, 0}, seconds);
    t.m_from = {from, 0, 0};
    return t;
}

Tween& TweenManager::PunchScale(Object* target, Vector3 amount, float seconds) {
    return Add(Tween::Kind::PunchScale, target, amount, seconds);
}

// Marks instead of erasing, so a callback may cancel while Update is walking the list by index.
// Count and IsTweening stop counting the tween immediately.
void TweenManager::Cancel(uint64_t id) {
    for (auto& t : m_tweens)
        if (t->m_id == id) t->m_done = true;
}

void TweenManager::CancelAll(Object* target) {
    for (auto& t : m_tweens)
        if (t->m_target.Get() == target) t->m_done = true;
}

bool TweenManager::IsTweening(Object* target) const {
    return std::any_of(m_tweens.begin(), m_tweens.end(),
                       [target](auto& t) { return !t->m_done && t->m_target.Get() == target; });
}

size_t TweenManager::Count() const {
    return static_cast<size_t>(
        std::count_if(m_tweens.begin(), m_tweens.end(), [](auto& t) { return !t->m_done; }));
}

// At ratio 1 the end value is written directly instead of blended, so neither the curve nor float
// rounding can leave the object slightly off.
void TweenManager::Apply(Tween& t, float ratio) {
    Object* o = t.m_target.Get();
    float k = Evaluate(t.m_ease, ratio);
    bool last = ratio >= 1.0f;
    switch (t.m_kind) {
        case Tween::Kind::Move: {
            Vector3 p = last ? t.m_to : LerpUnclamped(t.m_from, t.m_to, k);
            o->SetPosition(p);
            if (t.m_onUpdateVector) t.m_onUpdateVector(p);
            break;
        }
        case Tween::Kind::MoveLocal: {
            Vector3 p = last ? t.m_to : LerpUnclamped(t.m_from, t.m_to, k);
            o->SetLocalPosition(p);
            if (t.m_onUpdateVector) t.m_onUpdateVector(p);
            break;
        }
        case Tween::Kind::Scale: {
            Vector3 s = last ? t.m_to : LerpUnclamped(t.m_from, t.m_to, k);
            o->SetLocalScale(s);
            if (t.m_onUpdateVector) t.m_onUpdateVector(s);
            break;
        }
        case Tween::Kind::PunchScale: {
            // Here m_to is an amount added to the starting scale, not a target. From scale 1 with
            // amount 0.2, the peak near t = 1/6 is 1 + 0.2 * 0.83, about 1.17; the last write
            // restores m_from.
            Vector3 s = last ? t.m_from : t.m_from + t.m_to * k;
            o->SetLocalScale(s);
            if (t.m_onUpdateVector) t.m_onUpdateVector(s);
            break;
        }
        case Tween::Kind::Value: {
            float v = last ? t.m_to.x : LerpUnclamped(t.m_from.x, t.m_to.x, k);
            if (t.m_onUpdateFloat) t.m_onUpdateFloat(v);
            break;
        }
    }
}

// The size is read again on each pass, so a tween added by a callback is reached in this same call
// and already receives this frame's dt.
void TweenManager::Update(float dt) {
    // Callbacks may add tweens: walk by index; records are heap-held and do not move.
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        Tween* t = m_tweens[i].get();
        if (t->m_done) continue;
        if (!t->m_target) {  // its object is gone: dropped, no callbacks
            t->m_done = true;
            continue;
        }
        float step = dt;
        if (t->m_delay > 0) {
            t->m_delay -= dt;
            if (t->m_delay > 0) continue;
            // With a delay of 0.03 and frames of 0.02, the delay goes to 0.01, then -0.01: the
            // tween starts in the second frame with 0.01 already run.
            step = -t->m_delay;  // the rest of this frame counts as running time
        }
        // Reading the start here, not at creation, lets a tween delayed behind another begin where
        // that one left the object. Value tweens got their start from the caller.
        if (!t->m_started) {
            t->m_started = true;
            Object* o = t->m_target.Get();
            switch (t->m_kind) {
                case Tween::Kind::Move:
                    t->m_from = o->Position();
                    break;
                case Tween::Kind::MoveLocal:
                    t->m_from = o->LocalPosition();
                    break;
                case Tween::Kind::Scale:
                case Tween::Kind::PunchScale:
                    t->m_from = o->LocalScale();
                    break;
                case Tween::Kind::Value:
                    break;
            }
        }
        t->m_elapsed += step;
        // A zero duration would divide by zero; it counts as complete instead.
        float ratio = t->m_duration <= 0 ? 1.0f : std::min(1.0f, t->m_elapsed / t->m_duration);
        Apply(*t, ratio);
        if (ratio >= 1.0f) {
            t->m_done = true;
            // The target is tested again because the update callback may have destroyed it. The
            // handler is moved to a local so it outlives the record if it calls Clear, and m_done
            // is set beforehand so IsTweening no longer counts this tween inside it.
            if (t->m_onComplete && t->m_target) {
                auto done = std::move(t->m_onComplete);
                done();
            }
        }
    }
    m_tweens.erase(std::remove_if(m_tweens.begin(), m_tweens.end(), [](auto& t) { return t->m_done; }),
                   m_tweens.end());
}

}  // namespace engine
