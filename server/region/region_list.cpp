#include "server/region/region_list.h"

#include <algorithm>
#include <array>
#include <iterator>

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
    for (zel::ZelComPtr<IUnknown>& object : room.first(objects)) {
        object.Release();
    }
    return true;
}

}  // namespace

void CRegionList::Append(std::shared_ptr<CRegion> region) {
    region->SetListPlace(m_Regions.size());
    m_Regions.push_back(std::move(region));
    if (m_nWalks == 0 && 2 * m_nGaps > m_Regions.size()) {
        CloseUp();
    }
}

void CRegionList::DetachRegion(CRegion& region) {
    const std::shared_ptr<CRegion> held = region.shared_from_this();
    // Without room among the leftovers, what it held is freed here, as it was before there were any.
    RegionBelongings spare;
    RegionBelongings* belongings = &spare;
    if (zel::Guarded([&] {
            m_Leftovers.emplace_back();
            return S_OK;
        }) == S_OK) {
        belongings = &m_Leftovers.back();
    }
    if (region.Disconnect(*belongings)) {
        Keep(held);
    }
    Unlink(region);
    m_Plan.Invalidate();
}

// Each process is asked once, however many regions it ended. The room for a process's regions and their objects is
// taken first, since its cut must not be cut short; without it, they are left for a later clean-up.
CRegionList::StubCut CRegionList::TakeStubCut() {
    StubCut cut;
    for (auto& [process, kept] : m_Detached) {
        if (kept.beingCut || !zel::OsHasProcessEnded(process)) {
            continue;
        }
        const size_t taken = cut.regions.size();
        if (zel::Guarded([&] {
                cut.processes.reserve(cut.processes.size() + 1);
                cut.regions.reserve(taken + kept.regions.size());
                cut.room.resize(taken + kept.regions.size());
                return S_OK;
            }) != S_OK) {
            break;
        }
        const auto hasEnded = [ended = process](ULONG owner) { return owner == ended; };
        std::ranges::copy_if(kept.regions, std::back_inserter(cut.regions),
                             [&](const auto& region) { return region->IsDueToBeCutOff(hasEnded); });
        if (cut.regions.size() > taken) {
            cut.processes.push_back(process);
            kept.beingCut = true;
        }
    }
    return cut;
}

bool CRegionList::CutStubs(StubCut& cut) {
    return CutOff(cut.regions, cut.room);
}

void CRegionList::FinishStubCut(const StubCut& cut, bool done) {
    for (const ULONG process : cut.processes) {
        const auto kept = m_Detached.find(process);
        if (kept == m_Detached.end()) {
            continue;
        }
        kept->second.beingCut = false;
        if (done) {
            std::erase_if(kept->second.regions, [](const auto& region) { return !region->HasObject(); });
        }
        if (kept->second.regions.empty()) {
            m_Detached.erase(kept);
        }
    }
}

CRegion* CRegionList::FindRegionById(const CTitleFifoId& id) const {
    const auto found =
        std::ranges::find_if(m_Regions, [&](const auto& region) { return region && region->FifoId() == id; });
    return found != m_Regions.end() ? found->get() : nullptr;
}

bool CRegionList::HasOtherAtDepth(const CRegion& region, LONG z) const {
    return std::ranges::any_of(m_Regions, [&](const auto& other) {
        return other && other.get() != &region && other->Placement().Stored().z == z;
    });
}

void CRegionList::RefreshPlan() {
    if (m_nWalks == 0 && 2 * m_nGaps > m_Regions.size()) {
        CloseUp();
    }
    if (m_Plan.IsOutdated()) {
        CCompositionPlan::Layers layers;
        for (const auto& region : m_Regions) {
            if (auto layer = region ? region->PlaceLayer() : nullptr) {
                layers.push_back(std::move(layer));
            }
        }
        m_Plan.RebuildCompositionPlan(std::move(layers));
    }
    for (const auto& region : m_Regions) {
        if (region) {
            region->FillLayer();
        }
    }
    m_Plan.UpdateLayers();
}

std::span<CRenderRegionInfo> CRegionList::TakeRenderRecords(bool redraw) {
    m_RenderRecords.clear();
    // Before any region gives up its changes.
    m_RenderRecords.reserve(Count());
    for (const auto& region : m_Regions) {
        if (const auto record = region ? region->TakeRenderRecord(redraw) : std::nullopt) {
            m_RenderRecords.push_back(*record);
        }
    }
    std::ranges::sort(m_RenderRecords, {}, &CRenderRegionInfo::z);
    // The plan has not seen those changes.
    m_Plan.SetFullRedraw(true);
    return m_RenderRecords;
}

// A region of the board's own process has no stubs in another, and goes when nothing here holds its COM object.
// Without the room to keep it, it is cut off now if its client has ended. One that is killed later leaves it behind,
// as it would have before.
void CRegionList::Keep(const std::shared_ptr<CRegion>& region) {
    const ULONG process = region->FormerOwnerProcess();
    if (process == GetCurrentProcessId()) {
        return;
    }
    if (zel::Guarded([&] {
            ForgetSomeWithoutObjects(m_Detached[process]).regions.push_back(region);
            return S_OK;
        }) != S_OK &&
        region->IsDueToBeCutOff(zel::OsHasProcessEnded)) {
        std::array<zel::ZelComPtr<IUnknown>, 1> room;
        CutOff(std::span(&region, 1), room);
    }
}

// Where a client's proxies release their objects, as they should, its regions would otherwise pile up here until it
// ended. Each region that is kept has two others looked at, which keeps the pile near the number of objects that are
// left, in a time that does not grow with it.
CRegionList::ProcessRegions& CRegionList::ForgetSomeWithoutObjects(ProcessRegions& kept) {
    for (int looks = 0; looks < 2 && !kept.regions.empty(); ++looks) {
        kept.next = kept.next < kept.regions.size() ? kept.next : 0;
        if (kept.regions[kept.next]->HasObject()) {
            ++kept.next;
        } else {
            std::swap(kept.regions[kept.next], kept.regions.back());
            kept.regions.pop_back();
        }
    }
    return kept;
}

void CRegionList::Unlink(const CRegion& region) {
    const size_t place = region.ListPlace();
    if (place >= m_Regions.size() || m_Regions[place].get() != &region) {
        return;
    }
    m_Regions[place].reset();
    ++m_nGaps;
    if (m_nWalks == 0 && 2 * m_nGaps > m_Regions.size()) {
        CloseUp();
    }
}

void CRegionList::CloseUp() {
    std::erase(m_Regions, nullptr);
    for (size_t place = 0; place < m_Regions.size(); ++place) {
        m_Regions[place]->SetListPlace(place);
    }
    m_nGaps = 0;
}

}  // namespace zeltv
