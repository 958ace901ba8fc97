/*
 * Keeps one rectangle of the frame and the layers that may show in it. SubtractRect cuts cells
 * apart, AddCandidate keeps the layers sorted from front to back, and UpdateLayers walks that
 * list, takes the visible ones and stops at the first full cover. The painters then draw from
 * m_Layers.
 */
#include "server/composition/composition_cell.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

namespace zeltv {

// The rectangle has to meet the cell, which shrinks to the common part. This cell must not be an
// element of pieces, because growing the vector could move it.
void CCompositionCell::SubtractRect(const Rect& rect, std::vector<CCompositionCell>& pieces) {
    const Rect whole = m_Rect;
    m_Rect = {std::max(whole.left, rect.left), std::max(whole.top, rect.top), std::min(whole.right, rect.right),
              std::min(whole.bottom, rect.bottom)};

    const Rect above{whole.left, whole.top, whole.right, m_Rect.top};
    const Rect below{whole.left, m_Rect.bottom, whole.right, whole.bottom};
    const Rect left{whole.left, m_Rect.top, m_Rect.left, m_Rect.bottom};
    const Rect right{m_Rect.right, m_Rect.top, whole.right, m_Rect.bottom};
    for (const Rect& piece : {above, below, left, right}) {
        if (!piece.IsEmpty()) {
            pieces.emplace_back(piece).m_Candidates = m_Candidates;
        }
    }
}

void CCompositionCell::AddCandidate(Layer& layer) {
    // Among layers of equal z, the one added later goes behind.
    m_Candidates.insert(std::ranges::upper_bound(m_Candidates, layer.z, std::greater(), &Layer::z), &layer);
}

void CCompositionCell::UpdateLayers() {
    m_Changed = false;
    m_Opaque = false;
    m_CoverId = {};

    size_t count = 0;
    // Each field may be covered by another region.
    std::array<LONG, kFieldCount> cover{};
    for (const Layer* layer : m_Candidates) {
        if (!layer->IsVisible()) {
            continue;
        }
        PlaceLayer(count++, *layer);
        if (!layer->solid || !(layer->background || layer->rect.Contains(m_Rect))) {
            continue;
        }
        // The larger alfa counts, not the sum: two layers that are each opaque in one field cover
        // the cell together, but two at half alfa do not.
        cover = {std::max(cover[0], layer->alfa[0]), std::max(cover[1], layer->alfa[1])};
        if (cover[0] >= kOpaque && cover[1] >= kOpaque) {
            m_Opaque = true;
            m_CoverId = layer->id;
            break;
        }
    }

    m_Changed |= count != m_Layers.size();
    m_Layers.resize(count);
    m_bStale |= m_Changed;
    FindCustomDataSource();
}

void CCompositionCell::PlaceLayer(size_t index, const Layer& layer) {
    if (index == m_Layers.size()) {
        m_Layers.push_back(nullptr);
    }
    m_Changed |= m_Layers[index] != &layer || layer.changed;
    m_Layers[index] = &layer;
}

void CCompositionCell::FindCustomDataSource() {
    const auto marked = std::ranges::find(m_Layers, true, &Layer::customDataSource);
    // Only the frontmost marked layer is looked at. If it lacks full alfa, the covering layer's id
    // is used, even when another marked layer lies further back.
    m_CustomDataSourceId = marked != m_Layers.end() && (*marked)->HasFullAlfa() ? (*marked)->id : m_CoverId;
}

BYTE* CCompositionCell::GetLayerAddress(const Layer& layer, LONG field) const {
    return layer.picture ? layer.Address(m_Rect.left, m_Rect.ForField(field).top + field) : nullptr;
}

LONG CCompositionCell::GetLayerBytes(const Layer& layer, LONG field) const {
    if (!layer.picture) {
        return 0;
    }
    const int64_t lines = m_Rect.ForField(field).Height() / 2;
    const int64_t bytes = std::abs(int64_t{layer.picture.m_nFieldStride}) * lines + layer.picture.Bytes(m_Rect.Width());
    return static_cast<LONG>(std::min<int64_t>(bytes, LONG_MAX));
}

}  // namespace zeltv
