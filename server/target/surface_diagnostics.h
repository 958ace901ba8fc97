#pragma once

#include "server/region/region_list.h"
#include "server/target/board_callbacks.h"

namespace zeltv {

// A record for each region, for the board's tools. The regions are read under the target's lock; the board is asked and
// the texts are made after it is released.
class CSurfaceDiagnostics : public IZelTitleServerSurfaceTest {
public:
    CSurfaceDiagnostics(const CBoardCallbacks& board, const CRegionList& regions, const CCompositionPlan& plan)
        : m_Board(board), m_Regions(regions), m_Plan(plan) {}

    STDMETHODIMP GetRegionCount(LONG* pCount) override;
    STDMETHODIMP GetRegionsTestInfo(LONG MaxCount, CRegionTestInfo* pRecords, LONG* pCount) override;

private:
    const CBoardCallbacks& m_Board;
    const CRegionList& m_Regions;
    const CCompositionPlan& m_Plan;
};

}  // namespace zeltv
