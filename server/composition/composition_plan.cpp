#include "server/composition/composition_plan.h"

#include <algorithm>
#include <iterator>

#include "framework/scope_exit.h"

namespace zeltv {

void CCompositionPlan::SetGeometry(const FrameGeometry& geometry) {
    m_Geometry = geometry;
    m_Bands.clear();
    Invalidate();
}

void CCompositionPlan::RebuildCompositionPlan(Layers layers) {
    m_Layers = std::move(layers);
    CutCells();
    FindOddCuts();
    m_bOutdated = false;
}

void CCompositionPlan::SplitInto(std::span<const Rect> bands) {
    if (std::ranges::equal(bands, m_Bands)) {
        return;
    }
    m_Bands.assign(bands.begin(), bands.end());
    CutCells();
    UpdateLayers();
}

void CCompositionPlan::UpdateLayers() {
    m_bCellChanged = false;
    m_bCellsHaveLayers = false;
    for (CCompositionCell& cell : m_PlanCells) {
        cell.UpdateLayers();
        m_bCellChanged |= cell.HasChanged();
        m_bCellsHaveLayers |= !cell.Layers().empty();
    }
    m_DeviceCell.UpdateLayers();
    m_TargetCell.UpdateLayers();
}

void CCompositionPlan::CutCells() {
    zel::ScopeExit unfinished([&] { Invalidate(); });
    m_bFullRedraw = true;
    m_PlanCells.clear();
    m_DeviceCell = CCompositionCell(Rect::Of(m_Geometry.device));
    m_TargetCell = CCompositionCell(Rect::Of(m_Geometry.frame));

    for (const Rect& band : m_Bands.empty() ? std::span(&m_TargetCell.Bounds(), 1) : std::span<const Rect>(m_Bands)) {
        if (!band.IsEmpty()) {
            m_PlanCells.emplace_back(band);
        }
    }
    for (const auto& layer : m_Layers) {
        if (layer->rect.IsEmpty()) {
            continue;
        }
        m_TargetCell.AddCandidate(*layer);
        if (layer->background && m_Geometry.DeviceSizeDiffers()) {
            m_DeviceCell.AddCandidate(*layer);
        } else {
            AddToPlanCells(*layer);
        }
    }

    std::ranges::for_each(m_PlanCells, &CCompositionCell::ReserveLayers);
    m_DeviceCell.ReserveLayers();
    m_TargetCell.ReserveLayers();
    unfinished.Dismiss();
}

void CCompositionPlan::AddToPlanCells(Layer& layer) {
    std::vector<CCompositionCell> pieces;
    for (auto cell = m_PlanCells.rbegin(); cell != m_PlanCells.rend(); ++cell) {
        if (cell->Bounds().Meets(layer.rect)) {
            cell->SubtractRect(layer.rect, pieces);
            cell->AddCandidate(layer);
        }
    }
    std::ranges::move(pieces, std::back_inserter(m_PlanCells));
}

void CCompositionPlan::FindOddCuts() {
    for (const auto& layer : m_Layers) {
        layer->cutAtOddColumn = false;
    }
    // A right edge cuts as well as a left one: where the region or a neighbour ends at an odd column, the last pixel
    // takes its colour from the rest of its pair.
    for (const CCompositionCell& cell : m_PlanCells) {
        for (Layer* layer : cell.Candidates()) {
            layer->cutAtOddColumn |=
                (cell.Bounds().left - layer->rect.left) % 2 != 0 || (cell.Bounds().right - layer->rect.left) % 2 != 0;
        }
    }
}

}  // namespace zeltv
