// A name's steps of a frame: the choice of its source, and what its capture callback is told of that source.

#include <algorithm>

#include "framework/result.h"
#include "server/names/named_region.h"
#include "server/names/source_choice.h"

namespace zeltv {
namespace {

// What the board feeds or captures stays in the name lists as a background, whatever its regions are.
ULONG AsPersistent(ULONG options) {
    return (options & ~NamedRegionOptins_NotBackground_m) | NamedRegionOptins_Background_m |
           NamedRegionOptins_Persistent_m;
}

void ReadStats(CRegion& source, int k, CNamedRegionStats& stats) {
    const CRegionInfo info = source.GetParameters();
    stats.CurrShot = info.CurrShot;
    stats.LastUsedDataShot = static_cast<LONG>(source.Shown().ShownShot());
    stats.GlobalShot = info.GlobalShot;
    stats.Active = source.Placement().Active();
    stats.Running = source.Placement().Running();
    stats.alfa = source.Shown().Alfas()[0];
    stats.x0 = info.x0;
    stats.y0 = info.y0;
    stats.x1 = info.x1;
    stats.y1 = info.y1;
    stats.z = info.z;
    source.WithSound([&](const CRegionSound& sound) {
        if (const CRegionSoundChannel* first = sound.Channel(0)) {
            first->GetMute(k, &stats.SoundMute);
            first->GetVolume(k, &stats.SoundVolume);
        }
    });
}

}  // namespace

HRESULT CNamedRegionSavedState::AttachCaptureCallback(IUnknown* callback) {
    if (IsCaptured() || (FirstRegion() != nullptr && FirstRegion()->Role().m_bHeldHidden)) {
        return E_ACCESSDENIED;
    }
    ZEL_RETURN_IF_NOT_OK(zel::Query(callback, m_pCaptureCallback));
    CatchUp();

    m_Snapshot.m_nOptions = AsPersistent(m_Snapshot.m_nOptions | RegionRole().m_nOptions);
    const Size device = m_Target.format.DeviceSize();
    for (CNamedRegionStats& stats : m_Snapshot.m_Stats) {
        stats.alfa = stats.x0 = stats.y0 = 0;
        stats.x1 = device.width;
        stats.y1 = device.height;
    }
    for (LONG index = 0; index < m_Target.customDataTypes.Count(); ++index) {
        const CCustomDataTypeInfo& type = *m_Target.customDataTypes.At(index);
        for (LONG language = 0; language < type.LanguageCount(); ++language) {
            m_pCaptureCallback->AddCustomDataType(type.m_bstrTypeName.Get(), type.m_Languages[language].Get());
        }
    }
    return S_OK;
}

void CNamedRegionSavedState::BeginShot(bool isLastOfFrame, LONG soundBytes) {
    m_State.m_bCaptureThisShot =
        IsCaptured() && isLastOfFrame &&
        m_pCaptureCallback->BeginShot(soundBytes, m_Target.properties.Get(ZelServerTargetProperty_RealDevice_16_9),
                                      m_Target.clock.GlobalShot()) == S_OK;
}

void CNamedRegionSavedState::SelectSourceRegion(CNameLeftovers& leftovers) {
    CatchUp();
    // This shot is counted once it is over.
    m_nSnapshotAt = m_nShotsChosen + 1;

    const std::shared_ptr<CRegion> source = MarkSource(m_State.m_bCaptureThisShot, leftovers);
    if (source) {
        UpdateFromRegion(*source);
    } else {
        UpdateWithoutSource();
    }
    if (m_State.m_bCaptureThisShot) {
        CapturePicture(source.get());
    }
}

// The choice is made once, among the regions as the last of these shots leaves them, so these shots all have a source
// or none. A region that the frame before chose may be inactive now, and is then the source of none of them. One whose
// activation falls due among them takes its part in the choice as the last of them leaves it.
void CNamedRegionSavedState::PassOverShots(LONG shots, bool advancesBeforeNames, CNameLeftovers& leftovers) {
    CatchUp();
    // Without a source, they count as any shots that choose none, when the record is next read or visited.
    const std::shared_ptr<CRegion> source = MarkSource(false, leftovers);
    if (!source) {
        return;
    }
    // The last of them reads the source, as the regions stand once they have passed over them all; but for a board
    // that does not compose by itself, before that shot's advance.
    UpdateFromRegion(*source);
    const bool advanced = advancesBeforeNames || !source->Placement().IsRunning();
    for (CNamedRegionStats& stats : m_Snapshot.m_Stats) {
        stats.GlobalShot = static_cast<LONG>(m_Target.clock.GlobalShot() + shots - 1);
        stats.CurrShot -= advanced ? 0 : 1;
    }
    m_nSnapshotAt += shots;
}

std::shared_ptr<CRegion> CNamedRegionSavedState::MarkSource(bool captured, CNameLeftovers& leftovers) {
    const std::shared_ptr<CRegion> source = ChooseSource(m_Regions, m_bSharedKey);
    for (const auto& region : m_Regions) {
        const bool isSource = region == source;
        region->Naming().m_bSelectedSource = isSource;
        region->Naming().m_pCaptureCallback = isSource && captured ? m_pCaptureCallback : nullptr;
    }
    const bool hold = m_Target.properties.IsOn(ZelServerTargetProperty_EnableKeepAlive) && m_KeepAlive.IsWanted();
    HoldOnly(hold ? source.get() : nullptr, leftovers);
    return source;
}

void CNamedRegionSavedState::ReportCaptureRegion() {
    if (!m_State.m_bCaptureThisShot) {
        return;
    }
    // The names were made when they were given, so that the report needs no memory.
    NamePtr captured;
    for (const auto& region : m_Regions) {
        if (region->Naming().m_pCaptureCallback) {
            captured = region->Naming().m_pName;
        }
    }
    m_pCaptureCallback->SetSignalState(captured ? captured->TextString() : m_pKeyName->Get(),
                                       m_Snapshot.m_nSignalQuality, m_Snapshot.m_nDataDelay,
                                       m_Target.format.FrameRate());
}

// A frame has no moment after the lock, so what a region that it lets go held, its name among it, is left for the
// registry to free off the frame's thread, and the next clean-up cuts its stubs.
void CNamedRegionSavedState::HoldOnly(const CRegion* held, CNameLeftovers& leftovers) {
    m_Regions.ForEachFromLast([&](CRegion& region) {
        const bool wasHeld = std::exchange(region.Naming().m_bHeldByName, &region == held);
        // The clean-up has spared it for as long as it was held.
        if (wasHeld && region.IsDueForCleanUp({})) {
            LetGo(region, leftovers);
        }
    });
}

void CNamedRegionSavedState::UpdateFromRegion(CRegion& source) {
    for (int k = 0; k < kSoundIndexCount; ++k) {
        ReadStats(source, k, m_Snapshot.m_Stats[k]);
        m_Snapshot.m_nSoundInput[k] = source.SoundInput(k);
    }
    const RegionRole& role = source.Role();
    const ULONG options =
        role.m_nOptions | (role.m_bBackground ? NamedRegionOptins_Background_m : NamedRegionOptins_NotBackground_m);
    m_Snapshot.m_nOptions = role.IsBoardSupplied() || IsCaptured() ? AsPersistent(options) : options;
    m_Snapshot.m_bSourceNoWait = source.NoWaitShot();
    m_Snapshot.m_nDataDelay = source.Shown().PictureAge();
    m_Snapshot.m_nSignalQuality = source.Signal().Quality();
}

void CNamedRegionSavedState::UpdateWithoutSource() {
    ShowWithoutSource(m_Snapshot, 1);
}

// As every one of these shots would leave it. Shown again, the saved values change nothing.
void CNamedRegionSavedState::ShowWithoutSource(SourceSnapshot& snapshot, uint64_t shots) const {
    for (int k = 0; k < kSoundIndexCount; ++k) {
        m_Saved.ShowInStats(k, snapshot.m_Stats[k]);
    }
    snapshot.m_nDataDelay += shots;
    snapshot.m_nSignalQuality = ZelTitleRegionSignalState_Unknown;
}

// The shots that no visit has counted had no source: the record had no region then. While a shot chooses the sources,
// the records that it has visited are one shot ahead of the count.
SourceSnapshot CNamedRegionSavedState::Snapshot() const {
    SourceSnapshot snapshot = m_Snapshot;
    if (m_nShotsChosen > m_nSnapshotAt) {
        ShowWithoutSource(snapshot, m_nShotsChosen - m_nSnapshotAt);
    }
    return snapshot;
}

void CNamedRegionSavedState::CatchUp() {
    m_Snapshot = Snapshot();
    m_nSnapshotAt = std::max(m_nSnapshotAt, m_nShotsChosen);
}

// The callback is not told a size, so it gets a picture of the region's whole rectangle or none.
void CNamedRegionSavedState::CapturePicture(CRegion* source) {
    if (source == nullptr) {
        m_pCaptureCallback->PutShot(nullptr, nullptr, 0, TitleShotDataType_UYVY);
        return;
    }
    const PictureView picture = source->CoveringPicture();
    m_pCaptureCallback->PutShot(picture.m_pField0, picture.m_pField1, picture.m_nFieldStride, picture.m_nShotDataType);
}

}  // namespace zeltv
