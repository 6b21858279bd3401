#pragma once
// A downloaded picture being decoded off the main thread: the frame loop
// starts it and looks at Done() once a frame, so neither the decoding's time
// nor a decoder that never returns can hold up a frame. The work runs on a
// thread of its own, which waits on the decoding child (PictureDecoder.h); a
// task dropped before it is done leaves that thread to end on its own, by the
// child's deadline at the latest.
#include <atomic>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

namespace engine {

class PictureTask {
public:
    // Starts decoding `bytes` to at most maxSide pixels a side.
    static std::shared_ptr<PictureTask> Start(std::string bytes, std::string name, int maxSide);

    // True once Picture() and Error() are final (main thread).
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // The picture, or nullptr with the reason in Error(); read them once Done().
    const SpritePtr& Picture() const { return m_picture; }
    const std::string& Error() const { return m_error; }

private:
    SpritePtr m_picture;  // written by the worker before m_done, then never again
    std::string m_error;
    std::atomic<bool> m_done{false};
};
using PictureTaskPtr = std::shared_ptr<PictureTask>;

}  // namespace engine
