#pragma once

#include <span>
#include <vector>

#include "server/composition/layer.h"

namespace zeltv {

// A rectangle in which every pixel is covered by the same regions. It belongs to the plan and owns no layer.
class CCompositionCell {
public:
    CCompositionCell() = default;
    explicit CCompositionCell(const Rect& rect) : m_Rect(rect) {}

    // Narrows the cell to its part inside the rectangle, which must meet it, and appends what is cut off to `pieces`.
    void SubtractRect(const Rect& rect, std::vector<CCompositionCell>& pieces);
    void AddCandidate(Layer& layer);
    // After the last candidate, so that UpdateLayers never allocates.
    void ReserveLayers() { m_Layers.reserve(m_Candidates.size()); }

    // Picks this frame's layers from the candidates, stopping at an opaque cover.
    void UpdateLayers();

    // Where the layer's pixels for the cell's first line of that field begin; null if it has lost its picture.
    BYTE* GetLayerAddress(const Layer& layer, LONG field) const;
    // The size that goes with that address. It is an upper bound and can reach past the end of the picture.
    LONG GetLayerBytes(const Layer& layer, LONG field) const;

    const Rect& Bounds() const { return m_Rect; }
    // Both front-most first.
    std::span<Layer* const> Candidates() const { return m_Candidates; }
    std::span<const Layer* const> Layers() const { return m_Layers; }
    bool HasChanged() const { return m_Changed; }
    bool IsOpaque() const { return m_Opaque; }
    const CTitleFifoId& CoverId() const { return m_CoverId; }
    const CTitleFifoId& CustomDataSourceId() const { return m_CustomDataSourceId; }

    // A change is remembered until the cell is drawn, since not every frame goes through the composition frame.
    bool IsStale() const { return m_bStale; }
    void SetStale(bool stale) { m_bStale = stale; }

private:
    void PlaceLayer(size_t index, const Layer& layer);
    void FindCustomDataSource();

    Rect m_Rect;
    std::vector<const Layer*> m_Layers;
    std::vector<Layer*> m_Candidates;
    bool m_Changed = false;
    bool m_Opaque = false;
    bool m_bStale = true;
    CTitleFifoId m_CoverId{};
    CTitleFifoId m_CustomDataSourceId{};
};

}  // namespace zeltv
