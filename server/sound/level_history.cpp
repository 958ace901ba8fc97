/*
 * Keeps the peaks of recent output in one flat array, a group of one level per channel for each
 * measurement.
 */
#include "server/sound/level_history.h"

#include <algorithm>

#include "server/sound/sample_loops.h"

namespace zeltv {

void CLevelHistory::Reset(LONG capacity) {
    m_nLevelHistoryCapacity = capacity;
    m_nLevelHistoryShot = 0;
    m_LevelHistory.fill(0.0F);
}

void CLevelHistory::Measure(uint64_t globalShot, const SoundView& sound) {
    if (sound.layout.kind == SampleKind::Opaque) {
        return;
    }
    // Clears the front for the new group, which MeasurePeaks writes without touching the levels
    // behind it; the oldest drop out at the capacity.
    std::shift_right(m_LevelHistory.begin(), m_LevelHistory.begin() + m_nLevelHistoryCapacity, sound.layout.channels);
    MeasurePeaks(sound, m_LevelHistory);
    m_nLevelHistoryShot = globalShot;
}

LONG CLevelHistory::CopyTo(LONG maxLevels, double* pLevels) const {
    const LONG count = std::clamp<LONG>(maxLevels, 0, m_nLevelHistoryCapacity);
    std::copy_n(m_LevelHistory.begin(), count, pLevels);
    return count;
}

}  // namespace zeltv
