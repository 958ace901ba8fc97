#pragma once

#include <memory>
#include <span>
#include <vector>

#include "server/region/list_walk.h"
#include "server/region/region.h"

namespace zeltv {

// The live regions of a target, in order of creation. Guarded by the target's lock.
class CRegionList {
public:
    explicit CRegionList(CCompositionPlan& plan) : m_Plan(plan) {}

    void Append(std::shared_ptr<CRegion> region) { m_Regions.push_back(std::move(region)); }
    // Takes a region that has no name off the air and frees all that it holds. The caller keeps it alive meanwhile.
    // Stubs that may hold its COM object are left for CutStubsOfEndedClients.
    void DetachRegion(CRegion& region);
    // Of the regions detached with stubs that may hold their COM objects, cuts off those whose clients have ended.
    void CutStubsOfEndedClients();

    bool IsEmpty() const { return m_Regions.empty(); }
    LONG Count() const { return static_cast<LONG>(m_Regions.size()); }
    CRegion* FindRegionById(const CTitleFifoId& id) const;
    bool HasOtherAtDepth(const CRegion& region, LONG z) const;

    template <class Step>
    void ForEach(Step step) const {
        WalkForward(m_Regions, step);
    }

    template <class Step>
    void ForEachFromLast(Step step) const {
        WalkBackward(m_Regions, step);
    }

    // Brings the plan up to date with the regions and their pictures. It throws std::bad_alloc.
    void RefreshPlan();
    // For a board that composes by itself: the regions that show a picture, from back to front. Valid until next asked.
    std::span<CRenderRegionInfo> TakeRenderRecords(bool redraw);

private:
    CCompositionPlan& m_Plan;
    std::vector<std::shared_ptr<CRegion>> m_Regions;
    std::vector<std::shared_ptr<CRegion>> m_Detached;  // Whose COM objects stubs that are not cut may hold.
    std::vector<CRenderRegionInfo> m_RenderRecords;
};

}  // namespace zeltv
