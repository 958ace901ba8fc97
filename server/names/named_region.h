#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "server/names/callback_registrations.h"
#include "server/names/name_leftovers.h"
#include "server/names/saved_values.h"
#include "server/region/region_list.h"

namespace zeltv {

// Whether a name keeps its source on air after the source's client has gone.
struct KeepAliveState {
    bool IsWanted() const { return m_bKeepAlive || !m_KeepAliveOwners.empty(); }

    bool m_bKeepAlive = false;  // At most one name of a target has it.
    // The shot under which the target's keep-alive starts list it, 0 for none: the shot at which it is to begin, or the
    // next one if that had passed. Once that shot has begun, the list has dealt with it, whatever this still says.
    int64_t m_nKeepAliveStartShot = 0;
    std::vector<OwnerPtr> m_KeepAliveOwners;
};

// What a name's source looked like at the last shot that had one.
struct SourceSnapshot {
    std::array<CNamedRegionStats, kSoundIndexCount> m_Stats{};
    std::array<LONG, kSoundIndexCount> m_nSoundInput{kAllChannelsInput, kAllChannelsInput};
    ULONG m_nOptions = 0;
    bool m_bSourceNoWait = false;
    uint64_t m_nDataDelay = 0;
    CZelTitleRegionSignalQuality m_nSignalQuality = ZelTitleRegionSignalState_Unknown;
};

// What a name tells of its signal. The name of the source is to be copied after the target's lock is released.
struct SignalReport {
    NamePtr sourceName;
    CZelTitleRegionSignalQuality quality = ZelTitleRegionSignalState_Unknown;
    ULONGLONG delay = 0;
};

// All that a target knows of one name: the regions that carry it, which of them is its source, and what outlives them.
// Guarded by the target's lock, which is also held while its capture callback is called.
class CNamedRegionSavedState : public std::enable_shared_from_this<CNamedRegionSavedState> {
public:
    // Its key is the text of the key name. `order` is its place among the target's records; `shotsChosen` counts the
    // shots whose sources have been chosen.
    CNamedRegionSavedState(NamePtr keyName, uint64_t order, const uint64_t& shotsChosen,
                           const RegionSurroundings& target, CRegionList& allRegions);

    std::wstring_view Key() const { return m_Key; }
    // The name whose text is the key.
    const NamePtr& KeyName() const { return m_pKeyName; }
    uint64_t Order() const { return m_nOrder; }
    // Whether a shot must visit it. A record without regions and capture callback has no source, and what every shot
    // would make of it is worked out when it is read or changed.
    bool NeedsFrame() const { return !m_Regions.IsEmpty() || IsCaptured(); }

    // Membership and requests, in named_region.cpp.
    // Notes what a region that joins by this name will compare.
    void PlanJoining(CNameLookup& name) const;
    // Binds the region to the record by this name, whose key is the record's.
    void AddRegion(CRegion& region, const CNameLookup& name);
    // Leaves the region without a name, in a time that does not depend on the name's other regions. What it hands back
    // is to be destroyed without the target's lock.
    [[nodiscard]] CNameDeparture RemoveRegion(CRegion& region);
    // Takes the region out of the name and off the air, for good.
    void LetGo(CRegion& region, CNameLeftovers& leftovers);
    const CRegion* FirstRegion() const { return m_Regions.First(); }
    CRegion* SourceRegion() const;
    CRegion* FindRegionOfName(const CNameLookup& fullName) const;
    bool IsInUse() const { return !m_Regions.IsEmpty() || IsCaptured(); }
    bool HasOwners() const { return !m_Registrations.empty() || !m_KeepAlive.m_KeepAliveOwners.empty(); }
    // Whether the name lists also show the name of its secondary sound.
    bool IsListed() const;

    // For a change: what the shots until now have shown of the values comes first.
    CSavedValues& Saved();
    KeepAliveState& KeepAlive() { return m_KeepAlive; }
    const KeepAliveState& KeepAlive() const { return m_KeepAlive; }
    // As the record shows it at the current shot.
    SourceSnapshot Snapshot() const;
    HRESULT SetLayout(const Rect& rect, LONG z);
    HRESULT AddKeepAliveOwner(const OwnerPtr& owner);
    SignalReport GetSignalState() const;
    double GetSecondaryVolume() const { return m_State.m_dSecondaryVolume; }
    HRESULT SetSecondaryVolume(double volume);

    const Registrations& CallbackRegistrations() const { return m_Registrations; }
    ULONG CallbacksVersion() const { return m_State.m_nCallbacksVersion; }
    void AddRegistration(Registrations::value_type registration);
    // Both move the registrations to `removed`, for the caller to destroy once it has let go of the target's lock.
    void ReleaseOwnerResources(const OwnerTest& hasGone, Registrations& removed);
    void ReleaseRegistrations(Registrations& removed);

    // Capture and the name's steps of a frame, in named_region_frame.cpp.
    HRESULT AttachCaptureCallback(IUnknown* callback);
    bool IsCaptured() const { return static_cast<bool>(m_pCaptureCallback); }
    // Only the last shot of a frame can be captured.
    void BeginShot(bool isLastOfFrame, LONG soundBytes);
    // What a region leaves as keep-alive lets it go is left with `leftovers`, to be destroyed off the frame's thread.
    void SelectSourceRegion(CNameLeftovers& leftovers);
    // For shots that a frame passes over, which choose among the regions as the last of them leaves them.
    void PassOverShots(LONG shots, bool advancesBeforeNames, CNameLeftovers& leftovers);
    void ReportCaptureRegion();

private:
    // Chooses the source of this shot, which alone keeps the capture callback if the shot is captured, and holds it
    // if the name keeps its picture alive.
    std::shared_ptr<CRegion> MarkSource(bool captured, CNameLeftovers& leftovers);
    void HoldOnly(const CRegion* held, CNameLeftovers& leftovers);
    // The regions of a key that ends at a '#' have names of their own; those of another key all bear the key.
    bool IsRankedByName() const { return m_Key.ends_with(kSourceMark); }
    void RankByName(CRegion& joining, const CNameComparisons& comparisons);
    void UpdateFromRegion(CRegion& source);
    void UpdateWithoutSource();
    void ShowWithoutSource(SourceSnapshot& snapshot, uint64_t shots) const;
    // Brings m_Snapshot up to the current shot.
    void CatchUp();
    void CapturePicture(CRegion* source);

    const RegionSurroundings& m_Target;
    CRegionList& m_AllRegions;
    const NamePtr m_pKeyName;
    const std::wstring_view m_Key;
    const uint64_t m_nOrder;
    const uint64_t& m_nShotsChosen;
    uint64_t m_nSnapshotAt;  // The value of m_nShotsChosen up to which m_Snapshot is up to date.
    bool m_bSharedKey;
    CSavedValues::Regions m_Regions;
    CSavedValues m_Saved;
    NameState m_State;
    KeepAliveState m_KeepAlive;
    SourceSnapshot m_Snapshot;
    Registrations m_Registrations;
    zel::ZelComPtr<IZelTitleRegionCaptureCallback> m_pCaptureCallback;
};

}  // namespace zeltv
