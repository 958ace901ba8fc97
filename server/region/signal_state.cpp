#include "server/region/signal_state.h"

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
    if (!shown.Picture() || localShot - shown.ShownShot() > static_cast<int64_t>(frameRate * kOldestPictureSeconds)) {
        m_nStableCountdown = static_cast<int64_t>(frameRate * kSettlingSeconds);
    } else if (!shown.LateField() && m_nStableCountdown > 0) {
        --m_nStableCountdown;
    }
    m_bPictureStable = m_nStableCountdown == 0;
}

}  // namespace zeltv
