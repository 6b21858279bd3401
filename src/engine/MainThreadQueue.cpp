/*
 * Carries jobs from posting threads to the draining one through a vector behind one mutex, which
 * is never held while a job or the waker runs.
 */
#include "engine/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
        wake = m_wake;
    }
    // The local shared pointer keeps this waker alive even if SetWaker replaces it during the
    // call.
    if (wake) (*wake)();
}

void MainThreadQueue::SetWaker(std::function<void()> wake) {
    auto next = wake ? std::make_shared<const std::function<void()>>(std::move(wake)) : nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wake = std::move(next);
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_work);
    }
    // Run outside the lock: a job may post more work.
    for (auto& job : batch) job();
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_work.size();
}

void MainThreadQueue::Clear() {
    // Declared before the lock, so the dropped jobs are destroyed after it is released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_work);
}

}  // namespace engine
