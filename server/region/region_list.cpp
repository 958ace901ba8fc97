#include "server/region/region_list.h"

#include <algorithm>
#include <array>

#include "framework/result.h"

namespace zeltv {

namespace {

// Cuts off the stubs of the regions' COM objects, all in one visit of the multithreaded apartment, and lets go of the
// objects. The room, as long as the list of regions, keeps each object alive until then. False when stubs may be left.
bool CutOff(std::span<const std::shared_ptr<CRegion>> regions, std::span<zel::ZelComPtr<IUnknown>> room) {
    size_t objects = 0;
    for (const auto& region : regions) {
        if (auto object = region->ReferenceObject()) {
            room[objects++] = std::move(object);
        }
    }
    if (objects > 0 && FAILED(zel::DisconnectStubs(room.first(objects)))) {
        return false;
    }
    for (const auto& region : regions) {
        region->DetachObject();
    }
    return true;
}

}  // namespace

void CRegionList::DetachRegion(CRegion& region) {
    if (region.Disconnect()) {
        const std::shared_ptr<CRegion> held = region.shared_from_this();
        // Without the room, it is cut off now if its client has ended. One that is killed later leaves it behind, as
        // it would have before.
        if (zel::Guarded([&] {
                m_Detached.push_back(held);
                return S_OK;
            }) != S_OK &&
            held->IsDueToBeCutOff(zel::OsHasProcessEnded)) {
            std::array<zel::ZelComPtr<IUnknown>, 1> room;
            CutOff(std::span(&held, 1), room);
        }
    }
    std::erase_if(m_Regions, [&](const auto& listed) { return listed.get() == &region; });
    m_Plan.Invalidate();
}

// Each process is asked about once, however many regions it ended. The room for the answers and for the objects is
// taken first, since the walk must not be cut short. A region stays listed until its stubs have been cut.
void CRegionList::CutStubsOfEndedClients() {
    std::vector<std::pair<ULONG, bool>> processes;
    std::vector<zel::ZelComPtr<IUnknown>> room;
    if (zel::Guarded([&] {
            processes.reserve(m_Detached.size());
            room.resize(m_Detached.size());
            return S_OK;
        }) != S_OK) {
        return;
    }
    const auto hasProcessEnded = [&](ULONG process) {
        const auto known = std::ranges::find(processes, process, &std::pair<ULONG, bool>::first);
        return known != processes.end() ? known->second
                                        : processes.emplace_back(process, zel::OsHasProcessEnded(process)).second;
    };
    const auto due = std::ranges::partition(
        m_Detached, [&](const auto& region) { return !region->IsDueToBeCutOff(hasProcessEnded); });
    if (CutOff(due, room)) {
        m_Detached.erase(due.begin(), due.end());
    }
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
