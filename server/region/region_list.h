#pragma once

#include <list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "server/region/list_walk.h"
#include "server/region/region.h"

namespace zeltv {

// The live regions of a target, in order of creation, and what those that have left it leave behind. Guarded by the
// target's lock.
//
// A region leaves in a time that does not grow with the others: its place in the list is left empty, and the list
// closes up once half of it is empty and no walk is under way. What it held becomes leftovers, for whoever took it off
// to free after the lock. Its COM object, which stubs of its client's process may hold for good, is kept by that
// process until the process has ended, and the stubs are then cut after the lock too.
class CRegionList {
public:
    using Leftovers = std::list<RegionBelongings>;

    // Regions whose stubs are to be cut once the lock has been released, and room for their COM objects.
    struct StubCut {
        bool IsEmpty() const { return regions.empty(); }

        std::vector<ULONG> processes;
        std::vector<std::shared_ptr<CRegion>> regions;
        std::vector<zel::ZelComPtr<IUnknown>> room;
    };

    explicit CRegionList(CCompositionPlan& plan) : m_Plan(plan) {}

    void Append(std::shared_ptr<CRegion> region);
    // Takes a region off the air, for good. What it held goes to the leftovers. The caller keeps it alive meanwhile,
    // and takes it out of its name.
    void DetachRegion(CRegion& region);
    // What the regions detached since the last call have left, for the caller to free after the lock.
    Leftovers TakeLeftovers() { return std::move(m_Leftovers); }

    // Of the regions detached with stubs that may hold their COM objects, those whose clients have ended. They stay
    // kept until FinishStubCut, and no other clean-up takes them meanwhile.
    StubCut TakeStubCut();
    // Without the lock. False when stubs may be left.
    static bool CutStubs(StubCut& cut);
    // Under the lock again. The regions of a cut that failed are taken by a later clean-up.
    void FinishStubCut(const StubCut& cut, bool done);

    bool IsEmpty() const { return Count() == 0; }
    LONG Count() const { return static_cast<LONG>(m_Regions.size() - m_nGaps); }
    CRegion* FindRegionById(const CTitleFifoId& id) const;
    bool HasOtherAtDepth(const CRegion& region, LONG z) const;

    template <class Step>
    void ForEach(Step step) const {
        const Walk walk(*this);
        WalkForward(m_Regions, step);
    }

    template <class Step>
    void ForEachFromLast(Step step) const {
        const Walk walk(*this);
        WalkBackward(m_Regions, step);
    }

    // Brings the plan up to date with the regions and their pictures. It throws std::bad_alloc.
    void RefreshPlan();
    // For a board that composes by itself: the regions that show a picture, from back to front. Valid until next asked.
    std::span<CRenderRegionInfo> TakeRenderRecords(bool redraw);

private:
    // A walk reads the list by place, so it closes up only when none is under way.
    class Walk {
    public:
        explicit Walk(const CRegionList& list) : m_List(list) { ++m_List.m_nWalks; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        ~Walk() { --m_List.m_nWalks; }

    private:
        const CRegionList& m_List;
    };

    // Those of one client's process, while it lives, in no order.
    struct ProcessRegions {
        std::vector<std::shared_ptr<CRegion>> regions;
        size_t next = 0;  // The next to be looked at by ForgetSomeWithoutObjects.
        bool beingCut = false;
    };

    void Keep(const std::shared_ptr<CRegion>& region);
    static ProcessRegions& ForgetSomeWithoutObjects(ProcessRegions& kept);
    void Unlink(const CRegion& region);
    void CloseUp();

    CCompositionPlan& m_Plan;
    std::vector<std::shared_ptr<CRegion>> m_Regions;  // Null where a region has left.
    size_t m_nGaps = 0;
    mutable int m_nWalks = 0;
    Leftovers m_Leftovers;
    std::map<ULONG, ProcessRegions> m_Detached;  // Whose COM objects stubs that are not cut may hold.
    std::vector<CRenderRegionInfo> m_RenderRecords;
};

}  // namespace zeltv
