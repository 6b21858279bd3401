#include <spdlog/spdlog.h>

#include "backends/audio/Audio.h"

namespace engine {

const std::vector<int16_t>& AudioClip::Samples() const {
    if (!make) return samples;
    // Once, even if two threads ask at the same moment (a warm-up thread and the mixer).
    std::call_once(m_makeOnce, [this] {
        m_made = make();
        if (m_made.size() != madeCount) {
            spdlog::error("the clip \"{}\" made {} samples where {} were announced; its length is kept", name,
                          m_made.size(), madeCount);
            m_made.resize(madeCount);
        }
        m_isMade = true;
    });
    return m_made;
}

bool AudioClip::Made() const {
    return !make || m_isMade;
}

}  // namespace engine
