#include "server/region/signal_state.h"

#include <algorithm>

namespace zeltv {
namespace {

// A picture that is missing or older than the first span is a dropout, which takes the second span to be forgiven.
constexpr double kOldestPictureSeconds = 5;
constexpr double kSettlingSeconds = 15;

}  // namespace

void CSignalState::SetSignalState(CZelTitleRegionSignalQuality quality, int64_t untilShot) {
    m_nSignalQuality = quality;
    m_nSignalQualityUntil = untilShot;
}

void CSignalState::Step(const CShownPicture& shown, int64_t localShot, int64_t globalShot, double frameRate) {
    if (m_nSignalQualityUntil < globalShot) {
        m_nSignalQuality = ZelTitleRegionSignalState_Unknown;
    }
    Skip(shown, localShot, frameRate, 1);
}

// A picture only grows older, so if it is a dropout at any of these steps, it is one at the last.
void CSignalState::Skip(const CShownPicture& shown, int64_t lastLocalShot, double frameRate, LONG shots) {
    if (!shown.Picture() ||
        lastLocalShot - shown.ShownShot() > static_cast<int64_t>(frameRate * kOldestPictureSeconds)) {
        m_nStableCountdown = static_cast<int64_t>(frameRate * kSettlingSeconds);
    } else if (!shown.LateField()) {
        m_nStableCountdown = std::max<int64_t>(m_nStableCountdown - shots, 0);
    }
    m_bPictureStable = m_nStableCountdown == 0;
}

}  // namespace zeltv
