#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/names/named_region.h"

namespace zeltv {

// The records of a target's names, and the rules by which regions take and leave them. Guarded by the target's lock.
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

private:
    bool IsTakenByBoard(std::wstring_view name) const;
    void Leave(CRegion& region) const;
    HRESULT Join(CRegion& region, BSTR name);

    const RegionSurroundings& m_Target;
    CRegionList& m_Regions;
    std::vector<std::shared_ptr<CNamedRegionSavedState>> m_NamedRegions;
    // Its keys are views of the records' own.
    std::unordered_map<std::wstring_view, std::shared_ptr<CNamedRegionSavedState>> m_NamedRegionsByKey;
    std::map<std::wstring, zel::ZelComPtr<IUnknown>, std::less<>> m_PendingCaptureCallbacks;
};

}  // namespace zeltv
