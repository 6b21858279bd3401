/*
 * Collects jobs under a mutex and runs them, in the order posted, on whichever thread calls Drain.
 */
#include "platform/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_work.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Jobs posted while this batch runs wait for the next Drain, so a job that posts itself
        // again cannot keep the loop going.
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
    // Declared before the lock, so the jobs are destroyed after the mutex is released and their
    // destructors may use the queue.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_work);
}

}  // namespace engine
