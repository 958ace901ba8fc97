/*
 * Looks up a target's names by key and moves regions between their records. A request plans its
 * comparisons under the lock (LookUp, PlanNaming), compares the texts without it, and then passes
 * the CNameLookup to a call under the lock, which just asks for the results. Such a call leaves
 * the old name before it joins the new one, and adds what it drops to the caller's leftovers.
 * Frames call ChooseSources or SkipShots, which walk m_Awake. A record is entered there before it
 * takes a region or a capture callback, and a later ChooseSources removes it once it has neither.
 */
#include "server/names/name_registry.h"

#include <algorithm>

#include "framework/result.h"
#include "framework/scope_exit.h"
#include "server/names/region_name.h"

namespace zeltv {

namespace {

bool MayHaveRecord(std::wstring_view name) {
    return !name.empty() && !name.starts_with(kAuxPrefix);
}

// A region without a name counts as already having the empty one. Otherwise the answer comes from
// the comparison that PlanNaming noted between the current name and the new one, so that step has
// to precede this.
bool IsNamed(const RegionNaming& naming, const CNameLookup& name) {
    return naming.m_pName ? name.comparisons.AreSame(*naming.m_pName, *name.name) : name.name->Text().empty();
}

}  // namespace

// The name is copied before the lock is taken and the texts are compared after it is released, so
// that the lock covers just the search for candidate keys.
CNameLookup CNameRegistry::LookUp(std::recursive_mutex& lock, std::wstring_view name) const {
    CNameLookup lookup{CName::CopyOf(name), {}};
    {
        const std::lock_guard locked(lock);
        PlanLookUp(*lookup.name, lookup.comparisons);
    }
    lookup.comparisons.Compare();
    return lookup;
}

CNamedRegionSavedState* CNameRegistry::FindNamedRegion(const CNameLookup& name) const {
    return Find(*name.name, name.comparisons);
}

CNamedRegionSavedState* CNameRegistry::FindOrCreateNamedRegion(const CNameLookup& name) {
    return MayHaveRecord(name.name->Text()) ? FindOrCreate(*name.name, name.comparisons) : nullptr;
}

CRegion* CNameRegistry::FindSourceOfName(const CNameLookup& name) const {
    const CNamedRegionSavedState* record = FindNamedRegion(name);
    return record != nullptr ? record->SourceRegion() : nullptr;
}

// The region's own name, the key, and the regions of that key, which may have this very name and are ranked by name.
void CNameRegistry::PlanNaming(const CRegion& region, CNameLookup& name) const {
    // IsNamed asks for this pair when the region is renamed.
    if (const NamePtr& current = region.Naming().m_pName) {
        name.comparisons.NoteSameness(current, name.name);
    }
    PlanLookUp(*name.name, name.comparisons);
    ForEachCandidate(*name.name->KeyName(), [&](const CNamedRegionSavedState& record) { record.PlanJoining(name); });
}

HRESULT CNameRegistry::SetTitleRegionName(CRegion& region, const CNameLookup& name, CNameLeftovers& leftovers) {
    // A region that its name holds keeps that name, and the caller still gets S_OK.
    if (region.Naming().m_bHeldByName || IsNamed(region.Naming(), name)) {
        return S_OK;
    }
    // A background that has a name may lose it but not exchange it: going from "a" to "b" is
    // refused, while going from "a" to the empty name passes this test.
    const bool renamesBackground =
        region.Role().m_bBackground && region.Naming().HasName() && !name.name->Text().empty();
    // Both refusals come before Leave, so that a refused region still has its old name. A failure
    // in Join comes after it and leaves the region with none.
    if (renamesBackground || IsTakenByBoard(name)) {
        return E_ACCESSDENIED;
    }
    HandOverFrameLeftovers(leftovers);
    leftovers.Keep(Leave(region));
    return Join(region, name);
}

HRESULT CNameRegistry::SetBackground(CRegion& region, const CNameLookup& name, LONG z, ULONG flags,
                                     CNameLeftovers& leftovers) {
    ZEL_RETURN_IF_NOT_OK(region.PlaceAsBackground(z));
    if (IsTakenByBoard(name)) {
        return E_ACCESSDENIED;
    }
    HandOverFrameLeftovers(leftovers);
    leftovers.Keep(Leave(region));
    // Join compares the region's background role with that of the name's first region, so the role
    // has to be settled before it.
    region.BecomeBackground(flags);
    ZEL_RETURN_IF_NOT_OK(Join(region, name));
    // The board knows its pictures by name only.
    return region.Naming().HasName() ? region.StartBoardSupplied() : S_OK;
}

// Naming with the null string leaves a region that has no name as it is.
void CNameRegistry::Unname(CRegion& region, CNameLeftovers& leftovers) {
    HandOverFrameLeftovers(leftovers);
    // A region that its name holds stays in it.
    if (!region.Naming().m_bHeldByName && region.Naming().HasName()) {
        leftovers.Keep(Leave(region));
    }
}

void CNameRegistry::ReleaseServerResources(CRegion& region, CNameLeftovers& leftovers) {
    HandOverFrameLeftovers(leftovers);
    // With a record, LetGo does the whole work: it removes the region, arranges for its owner to
    // be told, and detaches it. A region without a record bears the empty name at most, so there
    // is no name for its owner to forget.
    if (CNamedRegionSavedState* record = RecordOf(region)) {
        record->LetGo(region, leftovers);
    } else {
        leftovers.Keep(Leave(region));
        m_Regions.DetachRegion(region);
    }
}

// Only keep-alive makes frames let regions go, so the thread that frees what they leave starts with the first request
// for it, here or with a holder; a frame finds it started.
HRESULT CNameRegistry::KeepPictureAlive(CNamedRegionSavedState& record, bool keep, int64_t atShot) {
    // At shot 100, atShot 120 begins keep-alive at shot 120, -5 begins it at 105, and 0 at once.
    // When `keep` is false, atShot plays no part and keep-alive ends now. When the target's
    // property is off, a request to keep is handled as one to stop.
    if (keep) {
        m_Freer.Start();
    }
    KeepAliveState& state = record.KeepAlive();
    const bool on = keep && m_Target.properties.IsOn(ZelServerTargetProperty_EnableKeepAlive);
    // A new request replaces a start that is still waiting, whether it begins, postpones or ends
    // keep-alive.
    m_KeepAliveStarts.Set(record, 0);
    if (on && !state.m_bKeepAlive && atShot != 0) {
        m_KeepAliveStarts.Set(record, atShot > 0 ? atShot : m_Target.clock.GlobalShot() - atShot);
        return S_OK;
    }
    // The former holder loses its flag before this record gets its own. In the other order, a
    // record that already had keep-alive and asks again would end up without it.
    if (on && m_pKeptAlive != nullptr) {
        m_pKeptAlive->KeepAlive().m_bKeepAlive = false;
    }
    state.m_bKeepAlive = on;
    // Ending keep-alive for a record that does not have it leaves the present holder in place.
    if (on || m_pKeptAlive == &record) {
        m_pKeptAlive = on ? &record : nullptr;
    }
    return S_OK;
}

HRESULT CNameRegistry::SetCaptureCallback(const CNameLookup& name, IUnknown* callback) {
    if (CNamedRegionSavedState* record = FindNamedRegion(name)) {
        // A captured record has to be visited by shots even without regions. Waking it first means
        // that running out of memory leaves its callback as it was.
        Wake(*record);
        return record->AttachCaptureCallback(callback);
    }
    if (name.name->Text().empty()) {
        return E_INVALIDARG;
    }
    // The key has no record yet, so the callback waits here until FindOrCreate makes one. A second
    // request for the same key replaces the first.
    m_PendingCaptureCallbacks.insert_or_assign(std::wstring(name.name->Key()),
                                               zel::ZelComPtr<IUnknown>::QueryFrom(callback));
    return S_OK;
}

void CNameRegistry::AddRegistration(CNamedRegionSavedState& record, Registrations::value_type registration) {
    // The record is listed before it gets the registration, so that a registration is never held
    // by a record that the clean-up does not visit. If adding it then fails, the next clean-up
    // drops the entry again.
    m_WithOwners.try_emplace(record.Order(), record.shared_from_this());
    record.AddRegistration(std::move(registration));
}

HRESULT CNameRegistry::AddKeepAliveOwner(CNamedRegionSavedState& record, const OwnerPtr& owner) {
    m_Freer.Start();
    m_WithOwners.try_emplace(record.Order(), record.shared_from_this());
    return record.AddKeepAliveOwner(owner);
}

void CNameRegistry::ReleaseOwnerResources(const OwnerTest& hasGone, CNameLeftovers& leftovers) {
    WalkInOrder(m_WithOwners, [&](CNamedRegionSavedState& record) {
        record.ReleaseOwnerResources(hasGone, leftovers.registrations);
    });
    // Records without owners leave this map after the walk, not during it. They live on in
    // m_NamedRegions.
    std::erase_if(m_WithOwners, [](const auto& entry) { return !entry.second->HasOwners(); });
    HandOverFrameLeftovers(leftovers);
}

// The records are found before any is forgotten, since finding them takes memory.
void CNameRegistry::DeleteNamedContext(std::recursive_mutex& lock, std::wstring_view text, bool exact,
                                       CNameLeftovers& leftovers) {
    const std::vector<NamePtr> keys = m_KeyIndex.Find(text, exact);
    {
        const std::lock_guard locked(lock);
        HandOverFrameLeftovers(leftovers);
        std::vector<RecordPtr>& deleted = leftovers.records;
        for (const NamePtr& key : keys) {
            ForEachCandidate(*key, [&](CNamedRegionSavedState& record) {
                // The index hands out the very key names that the records hold, so comparing
                // pointers is enough and no text is read under the lock. Records with regions or a
                // capture callback are passed over.
                if (record.KeyName() == key && !record.IsInUse()) {
                    deleted.push_back(record.shared_from_this());
                }
            });
        }
        // Forget appends each record's registrations to the leftovers, so this puts them in the
        // order in which the records were made.
        std::ranges::sort(deleted, {}, &CNamedRegionSavedState::Order);
        std::vector<NamePtr> departing;
        departing.reserve(deleted.size());
        for (const RecordPtr& record : deleted) {
            departing.push_back(record->KeyName());
        }
        // The departures are gathered and noted before the first Forget, so that running out of
        // memory up to here leaves every record in its maps.
        m_KeyIndex.NoteDepartures(departing);
        for (const RecordPtr& record : deleted) {
            Forget(record, leftovers.registrations);
        }
    }
    // The index works its notes in after the lock is released, just as it was searched without it.
    m_KeyIndex.TakeNotes();
}

// The plain pointer to the record kept alive is reset before the maps that own the records are
// emptied. The counts of records and shots run on, so that an order is not given out twice.
void CNameRegistry::Clear() {
    m_LeftByFrames = {};
    m_pKeptAlive = nullptr;
    m_KeepAliveStarts.Clear();
    m_WithOwners.clear();
    m_Awake.clear();
    m_NamedRegionsByKey.clear();
    m_NamedRegions.clear();
    m_KeyIndex.Clear();
    m_PendingCaptureCallbacks.clear();
}

// Of the names whose keep-alive falls due at the shot, the newest has it once the shot has visited them in order. A
// name that no shot visits has no region to hold, so that it need only take keep-alive from the others, after them.
void CNameRegistry::ChooseSources(bool isLastShotOfFrame, LONG soundBytes) {
    const RecordPtr newestDue = m_KeepAliveStarts.BeginShot(m_Target.clock.GlobalShot());
    // Every visited record begins the shot, and keep-alive changes hands, before any source is
    // chosen. If records 1 and 2 fall due together, 1 gets keep-alive and 2 takes it away again,
    // so that the second walk finds it with 2 alone.
    WalkInOrder(m_Awake, [&](CNamedRegionSavedState& record) {
        if (m_KeepAliveStarts.FallsDue(record)) {
            KeepPictureAlive(record, true, 0);
        }
        record.BeginShot(isLastShotOfFrame, soundBytes);
    });
    // KeepPictureAlive takes a record off the list of starts, so one that is still due here was
    // not in m_Awake.
    if (newestDue && m_KeepAliveStarts.FallsDue(*newestDue)) {
        KeepPictureAlive(*newestDue, true, 0);
    }
    WalkInOrder(m_Awake, [&](CNamedRegionSavedState& record) { record.SelectSourceRegion(m_LeftByFrames); });
    // The records hold a reference to this count. One that was not visited can tell from it how
    // many shots it has to catch up with.
    ++m_nShotsChosen;
    // A record that lost its last region since the previous shot has now been visited once without
    // it, and can rest.
    std::erase_if(m_Awake, [](const auto& entry) { return !entry.second->NeedsFrame(); });
    FreeShotLeftovers();
}

void CNameRegistry::SkipShots(LONG shots, bool advancesBeforeNames) {
    // Keep-alive that falls due among them begins at its own shot, so that of the latest shot's the newest is in force.
    if (const RecordPtr inForce = m_KeepAliveStarts.PassOver(m_Target.clock.GlobalShot() + shots)) {
        KeepPictureAlive(*inForce, true, 0);
    }
    WalkInOrder(m_Awake, [&](CNamedRegionSavedState& record) {
        record.PassOverShots(shots, advancesBeforeNames, m_LeftByFrames);
    });
    m_nShotsChosen += shots;
    FreeShotLeftovers();
}

void CNameRegistry::ReportCaptureRegions() const {
    WalkInOrder(m_Awake, [](CNamedRegionSavedState& record) { record.ReportCaptureRegion(); });
}

// The hash selects the entries and the length narrows them, without reading a key. Different keys
// can pass both tests, so the caller has to compare them further. The step must not add or remove
// records, since the multimap is being walked.
template <class Step>
void CNameRegistry::ForEachCandidate(const CName& key, Step step) const {
    const auto [first, last] = m_NamedRegionsByKey.equal_range(key.KeyHash());
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second->Key().size() == key.Text().size()) {
            step(*entry->second);
        }
    }
}

// Notes the pairs of key names that Find later asks about. Find can therefore be used only with
// comparisons that were planned here and then carried out.
void CNameRegistry::PlanLookUp(const CName& name, CNameComparisons& comparisons) const {
    const NamePtr key = name.KeyName();
    ForEachCandidate(*key,
                     [&](const CNamedRegionSavedState& record) { comparisons.NoteSameness(record.KeyName(), key); });
}

CNamedRegionSavedState* CNameRegistry::Find(const CName& name, const CNameComparisons& comparisons) const {
    const NamePtr key = name.KeyName();
    CNamedRegionSavedState* found = nullptr;
    ForEachCandidate(*key, [&](CNamedRegionSavedState& record) {
        // Once a record is found, the remaining candidates are not compared.
        found = found == nullptr && comparisons.AreSame(*record.KeyName(), *key) ? &record : found;
    });
    return found;
}

// The record keeps the name's key name, whose text is the key.
CNamedRegionSavedState* CNameRegistry::FindOrCreate(const CName& name, const CNameComparisons& comparisons) {
    // The key may have got its record since the name was looked up or through an earlier call, so
    // making one is the last resort.
    if (CNamedRegionSavedState* known = Find(name, comparisons)) {
        return known;
    }
    RecordPtr record;
    const HRESULT created = zel::Guarded([&] {
        record = std::make_shared<CNamedRegionSavedState>(name.KeyName(), m_nRecordsMade + 1, m_nShotsChosen, m_Target,
                                                          m_Regions);
        const auto listed = m_NamedRegions.try_emplace(record->Order(), record).first;
        // Until both guards are dismissed, an exception takes the record out of the maps again.
        // NoteArrival is the last step that they cover, and m_nRecordsMade rises after it, so that
        // a failed attempt uses up no order.
        zel::ScopeExit unlist([&] { m_NamedRegions.erase(listed); });
        const auto byKey = m_NamedRegionsByKey.emplace(name.KeyHash(), record);
        zel::ScopeExit unkey([&] { m_NamedRegionsByKey.erase(byKey); });
        m_KeyIndex.NoteArrival(record->KeyName());
        unkey.Dismiss();
        unlist.Dismiss();
        ++m_nRecordsMade;

        if (const auto pending = m_PendingCaptureCallbacks.find(record->Key());
            pending != m_PendingCaptureCallbacks.end()) {
            Wake(*record);
            // Extracting the entry makes the waiting callback pass to the record once.
            record->AttachCaptureCallback(m_PendingCaptureCallbacks.extract(pending).mapped().Get());
        }
        return S_OK;
    });
    return created == S_OK ? record.get() : nullptr;
}

bool CNameRegistry::IsTakenByBoard(const CNameLookup& name) const {
    const CNamedRegionSavedState* record = FindNamedRegion(name);
    const CRegion* namesake = record != nullptr ? record->FindRegionOfName(name) : nullptr;
    return namesake != nullptr && namesake->Role().IsBoardSupplied();
}

// Takes the record out of each map and list that can lead to it. `record` must not refer to an
// element of those maps, since erasing that element would destroy the reference in the middle of
// the work; DeleteNamedContext passes its own copies.
void CNameRegistry::Forget(const RecordPtr& record, Registrations& removed) {
    record->ReleaseRegistrations(removed);
    m_KeepAliveStarts.Set(*record, 0);
    if (m_pKeptAlive == record.get()) {
        m_pKeptAlive = nullptr;
    }
    m_Awake.erase(record->Order());
    m_WithOwners.erase(record->Order());
    m_NamedRegions.erase(record->Order());
    const auto [first, last] = m_NamedRegionsByKey.equal_range(record->KeyName()->KeyHash());
    // Several keys can share a hash, so the entry is found by the record itself. It is there,
    // because FindOrCreate enters a record in both maps or in neither.
    m_NamedRegionsByKey.erase(std::find_if(first, last, [&](const auto& entry) { return entry.second == record; }));
}

CNameDeparture CNameRegistry::Leave(CRegion& region) const {
    if (CNamedRegionSavedState* record = RecordOf(region)) {
        return record->RemoveRegion(region);
    }
    return {nullptr, std::move(region.Naming().m_pName)};
}

// Any failure leaves the region without a name.
HRESULT CNameRegistry::Join(CRegion& region, const CNameLookup& name) {
    // The empty name is noted on the region alone, without a record.
    if (name.name->Text().empty()) {
        region.Naming().m_pName = name.name;
        return S_OK;
    }
    CNamedRegionSavedState* record = FindOrCreateNamedRegion(name);
    if (record == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Backgrounds and other regions never share a name.
    const CRegion* first = record->FirstRegion();
    if (first != nullptr && first->Role().m_bBackground != region.Role().m_bBackground) {
        return E_ACCESSDENIED;
    }
    // Waking can run out of memory, so it comes before the region is bound.
    Wake(*record);
    record->AddRegion(region, name);
    return S_OK;
}

void CNameRegistry::Wake(CNamedRegionSavedState& record) {
    m_Awake.try_emplace(record.Order(), record.shared_from_this());
}

// Splicing moves the list nodes themselves, so this takes no memory and leaves the sources empty.
void CNameRegistry::HandOverFrameLeftovers(CNameLeftovers& leftovers) {
    leftovers.departures.splice(leftovers.departures.end(), m_LeftByFrames.departures);
    leftovers.regions.splice(leftovers.regions.end(), m_LeftByFrames.regions);
    leftovers.regions.splice(leftovers.regions.end(), m_Regions.TakeLeftovers());
}

// Under the lock, requests take what they leave in the region list before they release it, so all that is there now
// the frame has left.
void CNameRegistry::FreeShotLeftovers() {
    CRegionList::Leftovers regions = m_Regions.TakeLeftovers();
    // What the freer does not take stays in m_LeftByFrames: the departures are there already, and
    // the regions are put back. Regions put back at an earlier shot are not offered to the freer
    // again, but go with the next request that calls HandOverFrameLeftovers.
    if ((!m_LeftByFrames.departures.empty() || !regions.empty()) &&
        !m_Freer.HandOver(m_LeftByFrames.departures, regions)) {
        m_LeftByFrames.regions.splice(m_LeftByFrames.regions.end(), regions);
    }
}

}  // namespace zeltv
