#pragma once

#include <cstdint>
#include <optional>

#include "server/region/shown_picture.h"

namespace zeltv {

// Steps at consecutive local shots that find the same picture, or none.
struct ShownSpan {
    int64_t firstShot;
    int64_t lastShot;
    std::optional<int64_t> pictureShot;  // The picture's own shot; none while nothing is shown.
    bool halvedWhenLate;                 // Once overtaken, it is late.
};

// How good a region is as the source of its name: what its client reports, and how steadily its pictures have come.
// Guarded by the target's lock.
class CSignalState {
public:
    // The quality falls back to unknown after that global shot.
    void SetSignalState(CZelTitleRegionSignalQuality quality, int64_t untilShot);
    void Step(const CShownPicture& shown, int64_t localShot, int64_t globalShot, double frameRate);
    // As that many steps would leave it, the last of them at this local shot, that all find the picture as it is.
    void Skip(const CShownPicture& shown, int64_t lastLocalShot, double frameRate, LONG shots);
    // As the steps of the span would leave it.
    void Pass(const ShownSpan& span, double frameRate);

    CZelTitleRegionSignalQuality Quality() const { return m_nSignalQuality; }
    int64_t QualityUntil() const { return m_nSignalQualityUntil; }
    bool IsStable() const { return m_bPictureStable; }

private:
    void Restart(double frameRate);
    void Settle(int64_t steadySteps);

    CZelTitleRegionSignalQuality m_nSignalQuality = ZelTitleRegionSignalState_Unknown;
    int64_t m_nSignalQualityUntil = 0;
    int64_t m_nStableCountdown = 0;
    bool m_bPictureStable = false;
};

}  // namespace zeltv
