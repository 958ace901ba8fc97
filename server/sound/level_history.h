#pragma once

#include <array>
#include <cstdint>

#include "server/sound/sound_view.h"

namespace zeltv {

// The peak levels of a target's output, newest measurement first. The target's lock guards it.
class CLevelHistory {
public:
    // Forgets all levels, and keeps `capacity` of them from now on.
    void Reset(LONG capacity);
    void Measure(uint64_t globalShot, const SoundView& sound);

    // Answers the number of levels written.
    LONG CopyTo(LONG maxLevels, double* pLevels) const;
    uint64_t Shot() const { return m_nLevelHistoryShot; }

private:
    LONG m_nLevelHistoryCapacity = kMaxLevels;
    uint64_t m_nLevelHistoryShot = 0;
    std::array<float, kMaxLevels> m_LevelHistory{};
};

}  // namespace zeltv
