/*
 * Keeps the regions that carry a name, binds and unbinds them, and answers requests about the
 * name, from its live source if there is one and otherwise from the last snapshot. PlanJoining
 * must have noted, and the caller carried out, the comparisons before AddRegion ranks a region by
 * them. Regions and registrations that leave are handed back to the caller instead of being
 * destroyed here, since this code runs under the target's lock.
 */
#include "server/names/named_region.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/result.h"
#include "server/names/region_name.h"

namespace zeltv {

// m_Key is a view of the text that m_pKeyName owns, so the name has to stay with the record. The
// snapshot starts at the present count of shots, so that a new record has no earlier ones to catch
// up with.
CNamedRegionSavedState::CNamedRegionSavedState(NamePtr keyName, uint64_t order, const uint64_t& shotsChosen,
                                               const RegionSurroundings& target, CRegionList& allRegions)
    : m_Target(target),
      m_AllRegions(allRegions),
      m_pKeyName(std::move(keyName)),
      m_Key(m_pKeyName->Text()),
      m_nOrder(order),
      m_nShotsChosen(shotsChosen),
      m_nSnapshotAt(shotsChosen),
      m_bSharedKey(m_Key.ends_with(kSourceMark)),
      m_Saved(m_Regions, target.clock, target.format) {
    for (CNamedRegionStats& stats : m_Snapshot.m_Stats) {
        stats.LastUsedDataShot = -1;
        stats.GlobalShot = static_cast<LONG>(target.clock.GlobalShot());
        stats.SoundVolume = 1.0;
        stats.alfa = kOpaque;
    }
}

void CNamedRegionSavedState::PlanJoining(CNameLookup& name) const {
    for (const auto& region : m_Regions) {
        const NamePtr& other = region->Naming().m_pName;
        name.comparisons.NoteSameness(other, name.name);
        // The order matters only under a key that ends with the source mark, where the names can
        // differ. Elsewhere RankByName gives rank 0 without comparing.
        if (IsRankedByName()) {
            name.comparisons.NoteOrder(other, name.name);
        }
    }
}

void CNamedRegionSavedState::AddRegion(CRegion& region, const CNameLookup& name) {
    // Joining the list can run out of memory, so it comes first, while the region is still
    // unbound. The name has to be set before RankByName, which reads it.
    m_Regions.Add(region);
    RegionNaming& naming = region.Naming();
    naming.m_pName = name.name;
    RankByName(region, name.comparisons);
    // A stand-in is there to compete with the name's other regions.
    m_bSharedKey |= region.Role().m_bBadSignal;
    naming.m_pRecord = this;
    naming.m_pNamedRecord = &m_State;
    ++naming.m_nBindings;
    m_Saved.ApplySavedState(region);
    region.PublishRegionInfo();
}

CNameDeparture CNamedRegionSavedState::RemoveRegion(CRegion& region) {
    RegionNaming& naming = region.Naming();
    // The departure takes over the list's reference and the name, so neither is freed here. The
    // other regions keep their ranks: the gap does no harm, as a rank counts only in relation to
    // the others.
    CNameDeparture departure(m_Regions.Remove(region), std::move(naming.m_pName));
    naming.m_pRecord = nullptr;
    naming.m_pNamedRecord = nullptr;
    naming.m_nNameRank = 0;
    ++naming.m_nBindings;
    naming.m_bHeldByName = false;
    naming.m_pCaptureCallback.Release();
    return departure;
}

void CNamedRegionSavedState::LetGo(CRegion& region, CNameLeftovers& leftovers) {
    CNameDeparture departure = RemoveRegion(region);
    departure.TellOwner(region.Owner());
    // The departure holds a reference to the region, so it is stored before the region is
    // detached.
    leftovers.Keep(std::move(departure));
    m_AllRegions.DetachRegion(region);
}

// The names are compared when a region joins, and not at every shot. The region ranks just above every smaller name,
// or with the same name, and the greater ones move up to make room.
void CNamedRegionSavedState::RankByName(CRegion& joining, const CNameComparisons& comparisons) {
    size_t& rank = joining.Naming().m_nNameRank;
    rank = 0;
    if (!IsRankedByName()) {
        return;
    }
    size_t aboveSmaller = 0;
    std::optional<size_t> same;
    for (const auto& other : m_Regions) {
        // The joining region is already in the list.
        if (other.get() == &joining) {
            continue;
        }
        size_t& otherRank = other->Naming().m_nNameRank;
        const int order = comparisons.Order(*joining.Naming().m_pName, *other->Naming().m_pName);
        if (order > 0) {
            // With a at 0 and c at 1, a joining b gets 1 and c moves to 2.
            aboveSmaller = std::max(aboveSmaller, otherRank + 1);
        } else if (order < 0) {
            ++otherRank;
        } else {
            same = otherRank;
        }
    }
    // An equal name's rank takes precedence, because departures leave gaps. With a at 0 and c at
    // 2, a second c has to get 2, though the place just above a is 1.
    rank = same.value_or(aboveSmaller);
}

CSavedValues& CNamedRegionSavedState::Saved() {
    CatchUp();
    return m_Saved;
}

CRegion* CNamedRegionSavedState::SourceRegion() const {
    // The search runs from the newest region back, and gives null if none is marked as the source.
    return m_Regions.FindLast([](const CRegion& region) { return region.Naming().m_bSelectedSource; });
}

CRegion* CNamedRegionSavedState::FindRegionOfName(const CNameLookup& fullName) const {
    // One record can hold several full names, so the key alone does not settle this. The pairs
    // asked about are those that PlanJoining notes.
    return m_Regions.FindLast(
        [&](const CRegion& region) { return fullName.comparisons.AreSame(*region.Naming().m_pName, *fullName.name); });
}

bool CNamedRegionSavedState::IsListed() const {
    constexpr ULONG kBackgroundWithSound = NamedRegionOptins_Background_m | NamedRegionOptins_Sound_m;
    const ULONG options = m_Snapshot.m_nOptions;
    // The masked comparison needs both bits: a background without sound does not pass. A captured
    // name passes whatever its options.
    return IsCaptured() || ((options & NamedRegionOptins_Persistent_m) == 0 && !m_Key.starts_with(L'{') &&
                            (options & kBackgroundWithSound) == kBackgroundWithSound);
}

// Only the newest region moves, and nothing is kept for those that join later.
HRESULT CNamedRegionSavedState::SetLayout(const Rect& rect, LONG z) {
    if (m_Regions.IsEmpty()) {
        return zel::kNotFound;
    }
    CRegionInfo request{};
    request.x0 = rect.left;
    request.y0 = rect.top;
    request.x1 = rect.right;
    request.y1 = rect.bottom;
    request.z = z;
    return m_Regions.Last()->SetParametersStrictly(ZelTRG_XYPosition | ZelTRG_ZOrder, request);
}

HRESULT CNamedRegionSavedState::AddKeepAliveOwner(const OwnerPtr& owner) {
    std::vector<OwnerPtr>& owners = m_KeepAlive.m_KeepAliveOwners;
    // An owner that asks again is not added twice, so that one clean-up is enough to remove it.
    if (std::ranges::none_of(owners, [&](const OwnerPtr& kept) { return owner->IsSameOwner(kept.Get()) == S_OK; })) {
        owners.push_back(owner);
    }
    return S_OK;
}

SignalReport CNamedRegionSavedState::GetSignalState() const {
    // A source that has asked not to be waited for is not behind, however old its picture.
    if (const CRegion* source = SourceRegion()) {
        return {source->Naming().m_pName, source->Signal().Quality(),
                source->NoWaitShot() ? 0 : source->Shown().PictureAge()};
    }
    const SourceSnapshot snapshot = Snapshot();
    return {nullptr, snapshot.m_nSignalQuality, snapshot.m_bSourceNoWait ? 0 : snapshot.m_nDataDelay};
}

HRESULT CNamedRegionSavedState::SetSecondaryVolume(double volume) {
    // Infinities and NaN are refused and leave the former volume in force.
    if (!std::isfinite(volume)) {
        return E_INVALIDARG;
    }
    m_State.m_dSecondaryVolume = volume;
    return S_OK;
}

void CNamedRegionSavedState::AddRegistration(Registrations::value_type registration) {
    m_Registrations.push_back(std::move(registration));
    // The count also rises for each registration that ReleaseOwnerResources removes, so that a
    // reader who kept an earlier value can tell that the list has changed.
    ++m_State.m_nCallbacksVersion;
}

void CNamedRegionSavedState::ReleaseOwnerResources(const OwnerTest& hasGone, Registrations& removed) {
    for (auto next = m_Registrations.begin(); next != m_Registrations.end();) {
        // The iterator moves on before the splice, which puts the node into `removed`; stepping on
        // from it afterwards would continue in that list.
        const auto registration = next++;
        if (hasGone((*registration)->Owner)) {
            removed.splice(removed.end(), m_Registrations, registration);
            ++m_State.m_nCallbacksVersion;
        }
    }
    std::erase_if(m_KeepAlive.m_KeepAliveOwners, hasGone);
}

void CNamedRegionSavedState::ReleaseRegistrations(Registrations& removed) {
    // The version stays as it is, since Forget calls this for a record that is about to go.
    removed.splice(removed.end(), m_Registrations);
}

}  // namespace zeltv
