#pragma once

#include <cstdint>

#include "server/region/shown_picture.h"

namespace zeltv {

// How good a region is as the source of its name: what its client reports, and how steadily its pictures have come.
// Guarded by the target's lock.
class CSignalState {
public:
    // The quality falls back to unknown after that global shot.
    void SetSignalState(CZelTitleRegionSignalQuality quality, int64_t untilShot);
    void Step(const CShownPicture& shown, int64_t localShot, int64_t globalShot, double frameRate);
    // As that many steps would leave it, the last of them at this local shot, while the picture stays the same.
    void Skip(const CShownPicture& shown, int64_t lastLocalShot, double frameRate, LONG shots);

    CZelTitleRegionSignalQuality Quality() const { return m_nSignalQuality; }
    int64_t QualityUntil() const { return m_nSignalQualityUntil; }
    bool IsStable() const { return m_bPictureStable; }

private:
    CZelTitleRegionSignalQuality m_nSignalQuality = ZelTitleRegionSignalState_Unknown;
    int64_t m_nSignalQualityUntil = 0;
    int64_t m_nStableCountdown = 0;
    bool m_bPictureStable = false;
};

}  // namespace zeltv
