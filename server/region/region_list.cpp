#include "server/region/region_list.h"

#include <algorithm>

#include "framework/result.h"

namespace zeltv {

void CRegionList::DetachRegion(CRegion& region) {
    if (region.Disconnect()) {
        // Without the room, a client that is killed later leaves this region behind, as it would have before.
        zel::Guarded([&] {
            m_Detached.push_back(region.shared_from_this());
            return S_OK;
        });
    }
    std::erase_if(m_Regions, [&](const auto& listed) { return listed.get() == &region; });
    m_Plan.Invalidate();
}

// Each process is asked about once, however many regions it ended. The room for the answers is taken first, since the
// walk must not be cut short.
void CRegionList::CutStubsOfEndedClients() {
    std::vector<std::pair<ULONG, bool>> processes;
    if (zel::Guarded([&] {
            processes.reserve(m_Detached.size());
            return S_OK;
        }) != S_OK) {
        return;
    }
    const auto hasProcessEnded = [&](ULONG process) {
        const auto known = std::ranges::find(processes, process, &std::pair<ULONG, bool>::first);
        return known != processes.end() ? known->second
                                        : processes.emplace_back(process, zel::OsHasProcessEnded(process)).second;
    };
    std::erase_if(m_Detached, [&](const auto& region) { return region->CutStubsOfEndedClient(hasProcessEnded); });
}

CRegion* CRegionList::FindRegionById(const CTitleFifoId& id) const {
    const auto found = std::ranges::find(m_Regions, id, &CRegion::FifoId);
    return found != m_Regions.end() ? found->get() : nullptr;
}

bool CRegionList::HasOtherAtDepth(const CRegion& region, LONG z) const {
    return std::ranges::any_of(
        m_Regions, [&](const auto& other) { return other.get() != &region && other->Placement().Stored().z == z; });
}

void CRegionList::RefreshPlan() {
    if (m_Plan.IsOutdated()) {
        CCompositionPlan::Layers layers;
        for (const auto& region : m_Regions) {
            if (auto layer = region->PlaceLayer()) {
                layers.push_back(std::move(layer));
            }
        }
        m_Plan.RebuildCompositionPlan(std::move(layers));
    }
    for (const auto& region : m_Regions) {
        region->FillLayer();
    }
    m_Plan.UpdateLayers();
}

std::span<CRenderRegionInfo> CRegionList::TakeRenderRecords(bool redraw) {
    m_RenderRecords.clear();
    // Before any region gives up its changes.
    m_RenderRecords.reserve(m_Regions.size());
    for (const auto& region : m_Regions) {
        if (const auto record = region->TakeRenderRecord(redraw)) {
            m_RenderRecords.push_back(*record);
        }
    }
    std::ranges::sort(m_RenderRecords, {}, &CRenderRegionInfo::z);
    // The plan has not seen those changes.
    m_Plan.SetFullRedraw(true);
    return m_RenderRecords;
}

}  // namespace zeltv
