/*
 * Draws a cell into the frame in strips, so that all its layers pass over the same few lines
 * before the next ones are touched. Compose picks the way, ComposeStrip stacks the layers from
 * front to back, and Draw reads a layer either in one pass or field by field. The first failure
 * ends the cell.
 */
#include "server/composition/cell_mixer.h"

#include <algorithm>

#include "framework/result.h"

namespace zeltv {
namespace {

// So many pixels of the frame stay in a core's own cache while one layer after the other goes over them.
constexpr LONG kStripPixels = 32 * 1024;

}  // namespace

HRESULT CCellMixer::Compose(const CCompositionCell& cell) const {
    const Rect& bounds = cell.Bounds();
    if (cell.Layers().empty()) {
        return m_Image.Clear(m_Frame.BgraPart(bounds));
    }
    if (m_bStraightAlpha && cell.Layers().size() == 1) {
        return Draw(&IZelTitleMixer3::CopyWithAlpha, bounds, *cell.Layers().front());
    }
    // A width of 1920 gives strips of 17 lines. A cell wider than 32768 pixels would give 0 and
    // the loop would never move on, hence the lower limit.
    const LONG rows = std::max(kStripPixels / bounds.Width(), kFieldCount);
    for (LONG top = bounds.top; top < bounds.bottom; top += rows) {
        ZEL_RETURN_IF_FAILED(ComposeStrip(cell, {bounds.left, top, bounds.right, std::min(top + rows, bounds.bottom)}));
    }
    return S_OK;
}

HRESULT CCellMixer::ComposeStrip(const CCompositionCell& cell, const Rect& strip) const {
    ZEL_RETURN_IF_FAILED(Draw(&IZelTitleMixer3::Copy, strip, *cell.Layers().front()));
    for (const Layer* layer : cell.Layers().subspan(1)) {
        ZEL_RETURN_IF_FAILED(Draw(&IZelTitleMixer3::Blend, strip, *layer));
    }
    return m_bStraightAlpha && !cell.IsOpaque() ? m_Image.Unpremultiply(m_Frame.BgraPart(strip)) : S_OK;
}

HRESULT CCellMixer::Draw(ImageComponents::Mix mix, const Rect& rect, const Layer& layer) const {
    const PictureView& picture = layer.picture;
    if (!picture) {
        return E_POINTER;
    }
    if (layer.alfa[0] == layer.alfa[1] && !layer.lateField && picture.IsInterleaved()) {
        // m_nFieldStride spans two lines of the frame, so half of it steps through the lines of
        // both fields in turn: 15360 becomes 7680.
        const SourceLines lines{layer.Address(rect.left, rect.top), picture.m_nFieldStride / 2,
                                picture.m_nShotDataType};
        return m_Image.MixInto(m_Frame.BgraPart(rect), mix, lines, layer.alfa[0]);
    }
    for (LONG field = 0; field < kFieldCount; ++field) {
        const Rect part = rect.ForField(field);
        if (!part.IsEmpty()) {
            const SourceLines lines{layer.Address(part.left, part.top + field), picture.m_nFieldStride,
                                    picture.m_nShotDataType};
            ZEL_RETURN_IF_FAILED(m_Image.MixInto(m_Frame.BgraPart(part).Field(field), mix, lines, layer.alfa[field]));
        }
    }
    return S_OK;
}

}  // namespace zeltv
