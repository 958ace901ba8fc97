#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/names/named_region.h"

namespace zeltv {

// The records of a target's names, and the rules by which regions take and leave them. Guarded by the target's lock.
// A shot visits only the records that need it, so that the names that clients have used and left cost the frame
// nothing.
class CNameRegistry {
public:
    CNameRegistry(const RegionSurroundings& target, CRegionList& regions) : m_Target(target), m_Regions(regions) {}

    // The empty name, and one that begins with the auxiliary prefix, never have a record.
    CNamedRegionSavedState* FindNamedRegion(std::wstring_view name) const;
    // Null for such a name, and when memory runs out.
    CNamedRegionSavedState* FindOrCreateNamedRegion(std::wstring_view name);
    CNamedRegionSavedState* RecordOf(const CRegion& region) const;
    // The source of a name that may have the auxiliary prefix.
    CRegion* FindSourceOfName(BSTR name) const;

    // In order of creation.
    template <class Step>
    void ForEach(Step step) const {
        WalkForward(m_NamedRegions, step);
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

    HRESULT SetTitleRegionName(CRegion& region, BSTR name);
    HRESULT SetBackground(CRegion& region, BSTR name, LONG z, ULONG flags);
    // Takes the region out of its name and off the air, for good.
    void ReleaseServerResources(CRegion& region);

    // A positive shot is a global one at which keep-alive is to begin; a negative one counts shots from now.
    HRESULT KeepPictureAlive(CNamedRegionSavedState& record, bool keep, int64_t atShot);
    HRESULT SetCaptureCallback(std::wstring_view name, IUnknown* callback);
    // Deletes the matching records that nothing uses. The caller destroys `removed` without the target's lock.
    void DeleteNamedContext(std::wstring_view text, bool exact, Registrations& removed);
    void Clear();

    void ChooseSources(bool isLastShotOfFrame, LONG soundBytes);
    void ReportCaptureRegions() const;

private:
    using RecordPtr = std::shared_ptr<CNamedRegionSavedState>;

    bool IsTakenByBoard(std::wstring_view name) const;
    void Leave(CRegion& region) const;
    HRESULT Join(CRegion& region, BSTR name);
    // Has the next shot visit the record, which may have changed. It throws std::bad_alloc.
    void Wake(CNamedRegionSavedState& record);
    void WakeKeepAliveStarts();
    // 0 for none. It throws std::bad_alloc only for a shot that is not 0.
    void SetKeepAliveStart(CNamedRegionSavedState& record, int64_t shot);

    const RegionSurroundings& m_Target;
    CRegionList& m_Regions;
    std::vector<RecordPtr> m_NamedRegions;
    // Its keys are views of the records' own.
    std::unordered_map<std::wstring_view, RecordPtr> m_NamedRegionsByKey;
    std::map<std::wstring, zel::ZelComPtr<IUnknown>, std::less<>> m_PendingCaptureCallbacks;
    // What the next shot visits, by order of creation: every record that needs the frame, and those that may have
    // ceased to since their last visit.
    std::map<uint64_t, RecordPtr> m_Awake;
    // The records whose keep-alive waits for a global shot, by that shot and their order, so that they may sleep.
    std::map<std::pair<int64_t, uint64_t>, RecordPtr> m_KeepAliveStarts;
    CNamedRegionSavedState* m_pKeptAlive = nullptr;  // The one record whose keep-alive is in force, if any.
    uint64_t m_nRecordsMade = 0;
    uint64_t m_nShotsChosen = 0;
};

}  // namespace zeltv
