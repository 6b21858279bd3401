#pragma once
// Sequences: routines that run over several frames, written as C++20
// coroutines returning Sequence and waiting with co_await:
//
//   Sequence BoardScript::NextTurn() {
//       co_await Wait(0.5f);          // scaled seconds
//       co_await WaitRealtime(1.0f);  // real seconds
//       co_await NextPhysicsStep();   // after the next physics step
//       co_await NextFrame();         // next frame's update phase
//   }
//
// A Sequence does nothing until a component starts it (Component::StartSequence);
// it then runs at once up to its first wait. Every wait lasts at least until a
// later phase than the one it was made in, so a zero wait is one frame.
#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

struct WaitState {
    enum class Kind { None, Seconds, Realtime, PhysicsStep, Frame };
    Kind kind = Kind::None;
    double until = 0;          // Seconds: scaled time; Realtime: real time
    uint64_t madeInFrame = 0;  // resumes only in a later frame
    uint64_t madeInStep = 0;   // PhysicsStep: resumes after a later step
};

class Sequence {
public:
    struct promise_type {
        WaitState wait;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (m_handle) m_handle.destroy();
    }
    Handle Release() { return std::exchange(m_handle, {}); }
    bool Valid() const { return static_cast<bool>(m_handle); }

private:
    Handle m_handle;
};

namespace detail {
void SuspendFor(WaitState& state, WaitState::Kind kind, double seconds);
}

struct WaitAwaiter {
    WaitState::Kind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        detail::SuspendFor(h.promise().wait, kind, seconds);
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(double seconds) {
    return {WaitState::Kind::Seconds, seconds};
}
inline WaitAwaiter WaitRealtime(double seconds) {
    return {WaitState::Kind::Realtime, seconds};
}
inline WaitAwaiter NextPhysicsStep() {
    return {WaitState::Kind::PhysicsStep, 0};
}
inline WaitAwaiter NextFrame() {
    return {WaitState::Kind::Frame, 0};
}

}  // namespace engine
