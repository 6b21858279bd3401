#include "carrom/SteadyAim.h"

namespace carrom {

void SteadyAim::Begin(double time, engine::Vector2 pointer) {
    m_samples.clear();
    Track(time, pointer);
}

void SteadyAim::Track(double time, engine::Vector2 pointer) {
    m_samples.push_back({time, pointer});
    // The front stays the newest sample from before the window a release looks back over.
    while (m_samples.size() >= 2 && m_samples[1].time <= time - kSettleSeconds) m_samples.pop_front();
}

engine::Vector2 SteadyAim::AtRelease(double time, engine::Vector2 pointer) const {
    // Where the pointer stood kSettleSeconds ago: the newest sample at or before then.
    const double settled = time - kSettleSeconds;
    size_t at = m_samples.size();
    for (size_t i = 0; i < m_samples.size() && m_samples[i].time <= settled; ++i) at = i;
    if (at == m_samples.size()) return pointer;  // a flick: the whole drag is younger than that
    const engine::Vector2 then = m_samples[at].pointer;
    const float zone = kDeadZonePixels * kDeadZonePixels;
    if ((pointer - then).SqrLength() > zone) return pointer;
    for (size_t i = at + 1; i < m_samples.size(); ++i)
        if ((m_samples[i].pointer - then).SqrLength() > zone) return pointer;
    return then;
}

}  // namespace carrom
