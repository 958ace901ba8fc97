#pragma once

#include "examples/common/calls.h"

namespace example {

// A region's sound: a steady tone in each of the target's languages, each an octave above the one before.
class CTones {
public:
    CTones(IZelTitleSoundTarget& target, IZelTitleRegion& region, LONG queuedShots);

    // Queues the sound of the local shots from firstShot up to, and without, endShot.
    void Feed(LONG firstShot, LONG endShot);

private:
    zel::ZelComPtr<IZelTitleRegionSoundLng> m_pSound;
    CSoundTargetParams m_Format{};
    LONG m_nLanguages = 0;
    LONG m_nNextShot = 0;
};

}  // namespace example
