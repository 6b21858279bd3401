#include "backends/render/PictureTask.h"

#include <thread>

#include "backends/render/PictureDecoder.h"

namespace engine {

std::shared_ptr<PictureTask> PictureTask::Start(std::string bytes, std::string name, int maxSide) {
    auto task = std::make_shared<PictureTask>();
    // The thread holds the task, so a caller that lets go early costs nothing but the wait.
    std::thread([task, bytes = std::move(bytes), name = std::move(name), maxSide] {
        task->m_picture = DecodePicture(bytes, name, &task->m_error, maxSide);
        task->m_done.store(true, std::memory_order_release);
    }).detach();
    return task;
}

}  // namespace engine
