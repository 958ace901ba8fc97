#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/names/keep_alive_starts.h"
#include "server/names/key_index.h"
#include "server/names/leftover_freer.h"
#include "server/names/named_region.h"

namespace zeltv {

// The records of a target's names, and the rules by which regions take and leave them. Guarded by the target's lock.
// A shot visits only the records that need it, so that the names that clients have used and left cost the frame
// nothing. Names are read and compared without the lock: under it, only their hashes and lengths are. Nothing that
// leaves, nor keep-alive that falls due, costs the lock a time that grows with the other names and regions, and what
// leaves is freed after the lock and off the frame's thread.
class CNameRegistry {
public:
    CNameRegistry(const RegionSurroundings& target, CRegionList& regions) : m_Target(target), m_Regions(regions) {}

    // Without the lock, which it takes only to find the keys that the name may match. It throws std::bad_alloc.
    CNameLookup LookUp(std::recursive_mutex& lock, std::wstring_view name) const;
    // The same as a first step of a board's answer (CBoardAnswer::OrElse).
    auto LookingUp(std::recursive_mutex& lock, std::wstring_view name) const {
        return [this, &lock, name] { return LookUp(lock, name); };
    }
    // The rest under the lock. The empty name, and one that begins with the auxiliary prefix, never have a record.
    CNamedRegionSavedState* FindNamedRegion(const CNameLookup& name) const;
    // Null for such a name, and when memory runs out.
    CNamedRegionSavedState* FindOrCreateNamedRegion(const CNameLookup& name);
    CNamedRegionSavedState* RecordOf(const CRegion& region) const { return region.Naming().m_pRecord; }
    CRegion* FindSourceOfName(const CNameLookup& name) const;

    // The records that hold owners, of registrations or of keep-alive, in order of creation.
    template <class Step>
    void ForEachWithOwners(Step step) const {
        WalkInOrder(m_WithOwners, step);
    }

    // The records that have regions or a capture callback, in order of creation.
    template <class Step>
    void ForEachInUse(Step step) const {
        WalkInOrder(m_Awake, [&](CNamedRegionSavedState& record) {
            if (record.IsInUse()) {
                step(record);
            }
        });
    }

    // Notes what naming the region will compare, for the caller to compare without the lock.
    void PlanNaming(const CRegion& region, CNameLookup& name) const;
    // The region's owner is not told the name here, since the owner copies it: whoever names the region tells it once
    // the lock has been released. What the region leaves of its former name is added to `leftovers`, which the caller
    // destroys without the target's lock.
    HRESULT SetTitleRegionName(CRegion& region, const CNameLookup& name, CNameLeftovers& leftovers);
    HRESULT SetBackground(CRegion& region, const CNameLookup& name, LONG z, ULONG flags, CNameLeftovers& leftovers);
    // As naming it with the null string.
    void Unname(CRegion& region, CNameLeftovers& leftovers);
    // Takes the region out of its name and off the air, for good, in a time that does not depend on the name's other
    // regions. Its owner is told to forget the name when `leftovers` is destroyed.
    void ReleaseServerResources(CRegion& region, CNameLeftovers& leftovers);

    // A positive shot is a global one at which keep-alive is to begin; a negative one counts shots from now.
    HRESULT KeepPictureAlive(CNamedRegionSavedState& record, bool keep, int64_t atShot);
    HRESULT SetCaptureCallback(const CNameLookup& name, IUnknown* callback);
    void AddRegistration(CNamedRegionSavedState& record, Registrations::value_type registration);
    HRESULT AddKeepAliveOwner(CNamedRegionSavedState& record, const OwnerPtr& owner);
    // Moves the registrations of owners that have gone to `leftovers`, with what frames left of the regions that
    // keep-alive let go, for the caller to destroy without the lock.
    void ReleaseOwnerResources(const OwnerTest& hasGone, CNameLeftovers& leftovers);
    // Deletes the records that nothing uses whose keys are the text, or begin with it. Without the lock, which it takes
    // only to delete those that it has found. The caller destroys the leftovers without the lock: freeing a long key
    // takes long.
    void DeleteNamedContext(std::recursive_mutex& lock, std::wstring_view text, bool exact, CNameLeftovers& leftovers);
    // Once stopped, the thread that frees what frames leave has freed all of it.
    void StopFreeing() { m_Freer.Stop(); }
    void Clear();

    void ChooseSources(bool isLastShotOfFrame, LONG soundBytes);
    // Shots that a frame passes over choose the sources once, among the regions as the last of them leaves them. A
    // record without one works out when it is next read what they made of it, as it does for the shots that it was not
    // visited in. The regions have passed over them already; a board that composes by itself finds them one shot
    // further on in the names' statistics.
    void SkipShots(LONG shots, bool advancesBeforeNames);
    void ReportCaptureRegions() const;

private:
    using RecordPtr = std::shared_ptr<CNamedRegionSavedState>;

    // Those whose keys have the hash and length of this one's.
    template <class Step>
    void ForEachCandidate(const CName& key, Step step) const;
    void PlanLookUp(const CName& name, CNameComparisons& comparisons) const;
    CNamedRegionSavedState* Find(const CName& name, const CNameComparisons& comparisons) const;
    CNamedRegionSavedState* FindOrCreate(const CName& name, const CNameComparisons& comparisons);
    bool IsTakenByBoard(const CNameLookup& name) const;
    void Forget(const RecordPtr& record, Registrations& removed);
    [[nodiscard]] CNameDeparture Leave(CRegion& region) const;
    HRESULT Join(CRegion& region, const CNameLookup& name);
    // Has every shot visit the record, which is about to take a region or a capture callback. It throws
    // std::bad_alloc.
    void Wake(CNamedRegionSavedState& record);
    // Whoever leaves something with the names takes what frames have left too, off the frame's thread.
    void HandOverFrameLeftovers(CNameLeftovers& leftovers);
    // At the end of a frame's shot, what it let go goes to the freer, or else waits for the next who leaves something.
    void FreeShotLeftovers();

    const RegionSurroundings& m_Target;
    CRegionList& m_Regions;
    // By order of creation, by the hashes of their keys, and by the texts of their keys.
    std::map<uint64_t, RecordPtr> m_NamedRegions;
    std::multimap<size_t, RecordPtr> m_NamedRegionsByKey;
    CKeyIndex m_KeyIndex;
    std::map<std::wstring, zel::ZelComPtr<IUnknown>, std::less<>> m_PendingCaptureCallbacks;
    // What a shot visits, by order of creation: every record that needs the frame, and those that ceased to since the
    // last shot.
    std::map<uint64_t, RecordPtr> m_Awake;
    // Those that hold owners, for the clean-up.
    std::map<uint64_t, RecordPtr> m_WithOwners;
    CKeepAliveStarts m_KeepAliveStarts;
    CNamedRegionSavedState* m_pKeptAlive = nullptr;  // The one record whose keep-alive is in force, if any.
    // What the regions that keep-alive let go in frames left, until the freer or the next request takes it.
    CNameLeftovers m_LeftByFrames;
    CLeftoverFreer m_Freer;
    uint64_t m_nRecordsMade = 0;
    uint64_t m_nShotsChosen = 0;
};

}  // namespace zeltv
