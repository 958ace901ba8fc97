#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "framework/com_bstr.h"
#include "framework/com_ptr.h"
#include "interfaces/title_interfaces.h"
#include "server/names/region_name.h"
#include "server/sound/sound_format.h"

// What passes between a region and the record of its name. All of it is guarded by the target's lock.
namespace zeltv {

// The part of a name's record that its regions read.
struct NameState {
    double m_dSecondaryVolume = 1.0;
    ULONG m_nCallbacksVersion = 1;
    bool m_bCaptureThisShot = false;
};

// A change of sound input that waits for its global shot.
struct SoundInputSwitch {
    static constexpr int64_t kNever = INT64_MAX;

    LONG m_nPendingSoundInput = kAllChannelsInput;
    int64_t m_nSoundInputSwitchShot = kNever;
};

class CNamedRegionSavedState;
class CRegion;

// The regions that carry a name, in the order in which they joined it.
using NamedRegionList = std::list<std::shared_ptr<CRegion>>;

// The part of a region that the record of its name writes.
struct RegionNaming {
    bool HasName() const { return !Text().empty(); }
    // The name as it was given; null after a null name.
    BSTR String() const { return m_pName ? m_pName->Get() : nullptr; }
    std::wstring_view Text() const { return m_pName ? m_pName->Text() : std::wstring_view(); }

    NamePtr m_pName = CName::Of(zel::ZelComBSTR(L""));
    // Changes whenever the region joins or leaves a record.
    uint64_t m_nBindings = 0;
    // A record is never deleted while it lists a region.
    CNamedRegionSavedState* m_pRecord = nullptr;
    const NameState* m_pNamedRecord = nullptr;  // The same record, as far as the region reads it.
    // Orders the regions of the record by name, for the source choice: a smaller name has a smaller rank, and the same
    // name the same. A region that leaves leaves a gap, so that no other rank has to change.
    size_t m_nNameRank = 0;
    // Only a selected region is seen and heard. Activation selects it; a name then selects one of its regions per shot.
    bool m_bSelectedSource = false;
    bool m_bHeldByName = false;  // Keep-alive: the region stays on air even when its client has gone.
    zel::ZelComPtr<IZelTitleRegionCaptureCallback> m_pCaptureCallback;  // Set while this shot is captured.
    std::array<SoundInputSwitch, kSoundIndexCount> m_InputSwitches;
    // Where the record lists it, so that it leaves at once. Last, so that it moves nothing that a frame reads.
    NamedRegionList::iterator m_Place;
};

// What SetBackground makes of a region.
struct RegionRole {
    // The board feeds it; it is active and running for good.
    bool IsBoardSupplied() const { return m_bHeldPicture || m_bHeldHidden; }

    bool m_bBackground = false;
    bool m_bHeldPicture = false;
    bool m_bHeldHidden = false;  // It shows nothing of its own.
    bool m_bBadSignal = false;
    ULONG m_nBackgroundRegionFlags = 0;
    ULONG m_nOptions = NamedRegionOptins_Video_m | NamedRegionOptins_Sound_m | NamedRegionOptins_VideoPreview_m |
                       NamedRegionOptins_AudioPreview_m;
};

}  // namespace zeltv
