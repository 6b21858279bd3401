#pragma once
// Work handed to the main thread from other threads. Advert and analytics SDKs
// deliver their events on threads of their own; whatever those events want
// done to the game (a reload, a flag the screens read) is posted here and runs
// at the start of the next frame, before input, on the main thread.
//
// Post may be called from any thread; Drain only from the main thread. Work
// posted while a drain runs waits for the next one, so a job that posts again
// cannot keep a frame from ending.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void Post(std::function<void()> work);
    // Runs what was posted before the call, in posting order; returns how many ran.
    size_t Drain();
    size_t Pending() const;
    // Drops what is waiting (the engine going away).
    void Clear();
    // Called on the posting thread after each Post, so a main thread asleep
    // until its next event wakes for the work (the window loop sets it); none
    // when empty. Must be safe to call from any thread.
    void SetWaker(std::function<void()> wake);

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
    std::shared_ptr<const std::function<void()>> m_wake;
};

using MainThreadQueuePtr = std::shared_ptr<MainThreadQueue>;

}  // namespace engine
