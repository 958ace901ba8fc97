#include "server/region/signal_state.h"

#include <algorithm>

namespace zeltv {
namespace {

// A picture that is missing or older than the first span is a dropout, which takes the second span to be forgiven.
constexpr double kOldestPictureSeconds = 5;
constexpr double kSettlingSeconds = 15;

int64_t ShotsIn(double seconds, double frameRate) {
    return static_cast<int64_t>(frameRate * seconds);
}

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
    if (!shown.Picture() || lastLocalShot - shown.ShownShot() > ShotsIn(kOldestPictureSeconds, frameRate)) {
        Restart(frameRate);
    } else if (!shown.LateField()) {
        Settle(shots);
    }
    m_bPictureStable = m_nStableCountdown == 0;
}

// Until its own shot the steps find nothing to show. From then on they find the picture on time (at its own shot alone
// if it is halved once late), then late, then too old. So each kind of step follows the one before.
void CSignalState::Pass(const ShownSpan& span, double frameRate) {
    if (!span.pictureShot || span.firstShot < *span.pictureShot) {
        Restart(frameRate);
    }
    if (span.pictureShot) {
        const int64_t shot = *span.pictureShot;
        const int64_t oldest = shot + ShotsIn(kOldestPictureSeconds, frameRate);
        const int64_t lastSteady = std::min(span.lastShot, span.halvedWhenLate ? shot : oldest);
        Settle(std::max<int64_t>(lastSteady - std::max(span.firstShot, shot) + 1, 0));
        if (span.lastShot > oldest) {
            Restart(frameRate);
        }
    }
    m_bPictureStable = m_nStableCountdown == 0;
}

void CSignalState::Restart(double frameRate) {
    m_nStableCountdown = ShotsIn(kSettlingSeconds, frameRate);
}

void CSignalState::Settle(int64_t steadySteps) {
    m_nStableCountdown = std::max<int64_t>(m_nStableCountdown - steadySteps, 0);
}

}  // namespace zeltv
