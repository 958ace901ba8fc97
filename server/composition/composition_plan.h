#pragma once

#include <memory>
#include <span>
#include <vector>

#include "server/composition/composition_cell.h"

namespace zeltv {

// The frame cut into cells of constant cover, so that only what changed is redrawn and nothing behind an opaque picture
// is touched. A change of layout only marks the plan, and the next frame rebuilds it once for all of them. It is
// guarded by the target's lock, and shares its layers with the regions so that no cell outlives what it points to.
class CCompositionPlan {
public:
    using Layers = std::vector<std::shared_ptr<Layer>>;

    void SetGeometry(const FrameGeometry& geometry);
    const FrameGeometry& Geometry() const { return m_Geometry; }

    void Invalidate() { m_bOutdated = true; }
    bool IsOutdated() const { return m_bOutdated; }
    // When memory runs out the plan stays outdated and must not be drawn.
    void RebuildCompositionPlan(Layers layers);

    // Cuts the cells anew, unless each already lies inside one of these bands.
    void SplitInto(std::span<const Rect> bands);

    void UpdateLayers();

    std::span<CCompositionCell> Cells() { return m_PlanCells; }
    // The background regions, while they are laid behind a frame that is scaled to the device's size.
    const CCompositionCell& DeviceCell() const { return m_DeviceCell; }
    // The whole frame with every region, which tells whether one of them covers it.
    const CCompositionCell& TargetCell() const { return m_TargetCell; }

    bool CellsChanged() const { return m_bCellChanged; }
    bool CellsHaveLayers() const { return m_bCellsHaveLayers; }

    bool NeedsFullRedraw() const { return m_bFullRedraw; }
    void SetFullRedraw(bool due) { m_bFullRedraw = due; }

private:
    void CutCells();
    void AddToPlanCells(Layer& layer);
    void FindOddCuts();

    FrameGeometry m_Geometry;
    std::vector<Rect> m_Bands;
    Layers m_Layers;
    std::vector<CCompositionCell> m_PlanCells;
    CCompositionCell m_DeviceCell;
    CCompositionCell m_TargetCell;
    bool m_bOutdated = true;
    bool m_bFullRedraw = true;
    bool m_bCellChanged = false;
    bool m_bCellsHaveLayers = false;
};

}  // namespace zeltv
