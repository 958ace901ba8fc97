#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// Positions in a stream of sound stay within this many frames or bytes of its start, whatever a caller asks for, so
// that the sum or difference of two of them cannot overflow.
inline constexpr int64_t kFarthestPosition = int64_t{1} << 61;

// Truncates toward zero, and stops at -limit and limit.
inline int64_t TruncateWithin(double value, int64_t limit) {
    const auto bound = static_cast<double>(limit);
    return std::isnan(value) ? 0 : static_cast<int64_t>(std::clamp(value, -bound, bound));
}

// The sample frame at which a shot begins to be read. Rounding each start, not each length, keeps the sound from
// drifting at rates such as 29.97.
inline int64_t ShotSoundPosition(const CSoundTargetParamsM& params, int64_t shot) {
    const double frame = params.m_SampleRate * static_cast<double>(shot) / params.m_FrameRate + 0.5;
    return TruncateWithin(frame, kFarthestPosition / params.m_SampleSize);
}

// The whole sample frames that fit into a number of shots. Clients size and place their sound by this count, which may
// lie one frame before ShotSoundPosition.
inline int64_t FramesInShots(const CSoundTargetParamsM& params, LONG shots) {
    // The division comes last, or a count that is whole, as at 25 frames a second, could come out a frame short.
    const double bytes = static_cast<double>(shots) * params.m_SampleSize * params.m_SampleRate / params.m_FrameRate;
    return TruncateWithin(bytes, kFarthestPosition) / params.m_SampleSize;
}

}  // namespace zeltv
