#include "server/region/picture_expansion.h"

#include <algorithm>

#include "framework/pixel_types.h"
#include "framework/result.h"

namespace zeltv {
namespace {

// At even offsets, so that fields stay fields.
Rect PlaceIn(Size whole, const PictureView& picture, Anchor anchor) {
    const LONG width = std::min(picture.m_nShotDX, whole.width);
    const LONG height = std::min(picture.m_nShotDY, whole.height);
    const LONG left = anchor == Anchor::kCentre ? (whole.width - width) / 4 * 2 : 0;
    const LONG top = anchor == Anchor::kCentre ? (whole.height - height) / 4 * 2 : 0;
    return {left, top, left + width, top + height};
}

HRESULT ConvertField(const ImageComponents& image, const PictureView& picture, const Canvas& canvas, const Rect& place,
                     LONG field) {
    const LONG rows = (place.Height() + 1 - field) / 2;
    if (rows == 0) {
        return S_OK;
    }
    // The converter turns the rows round between YUV and RGB.
    const bool lastLineFirst = zel::IsYuv(picture.m_nShotDataType);
    return image.m_pConvertImage->Convert(canvas.Line(place.top + field) + ptrdiff_t{place.left} * kBgraBytes,
                                          picture.Line(lastLineFirst ? 2 * (rows - 1) + field : field), place.Width(),
                                          rows, 2 * canvas.step,
                                          lastLineFirst ? -picture.m_nFieldStride : picture.m_nFieldStride,
                                          zel::kFormatBgra, zel::GetDataTypeConvertFormat(picture.m_nShotDataType));
}

void ClearBorders(IZelCopyMemory& memory, const Canvas& canvas, const Rect& place) {
    memory.Fill32(canvas.pixels, canvas.width * place.top, 0);
    memory.Fill32(canvas.Line(place.bottom), canvas.width * (canvas.rows - place.bottom), 0);
    for (LONG y = place.top; y < place.bottom; ++y) {
        memory.Fill32(canvas.Line(y), place.left, 0);
        memory.Fill32(canvas.Line(y) + ptrdiff_t{place.right} * kBgraBytes, canvas.width - place.right, 0);
    }
}

}  // namespace

HRESULT DrawExpanded(const ImageComponents& image, const PictureView& picture, const Canvas& canvas, Anchor anchor) {
    const Rect place = PlaceIn({canvas.width, canvas.rows}, picture, anchor);
    for (LONG field = 0; field < kFieldCount; ++field) {
        ZEL_RETURN_IF_FAILED(ConvertField(image, picture, canvas, place, field));
    }
    ClearBorders(*image.m_pCopyMemory, canvas, place);
    return S_OK;
}

HRESULT CheckPreviewRequest(Size size, CTitleShotDataType type, LONG cb, const BYTE* buffer, Size frame) {
    if (type != TitleShotDataType_BGRA) {
        return E_INVALIDARG;
    }
    if (buffer == nullptr) {
        return E_POINTER;
    }
    const bool fits = size.width >= 0 && size.width <= frame.width && size.height >= 0 && size.height <= frame.height &&
                      size.width * size.height * kBgraBytes <= cb;
    return fits ? S_OK : E_INVALIDARG;
}

HRESULT DrawPreview(const ImageComponents& image, const PictureView& picture, Size region, const Canvas& preview) {
    if (picture.m_nShotDataType == TitleShotDataType_BGRA && picture.Holds(region) && picture.IsInterleaved()) {
        return image.Stretch(preview, {picture.m_pField0, region.width, region.height, picture.m_nFieldStride / 2});
    }
    if (Size{preview.width, preview.rows} == region) {
        return DrawExpanded(image, picture, preview, Anchor::kCentre);
    }
    const CPixelMemory memory(size_t{kBgraBytes} * region.width * region.height);
    const Canvas whole = Canvas::Packed(memory.Data(), region);
    ZEL_RETURN_IF_FAILED(DrawExpanded(image, picture, whole, Anchor::kCentre));
    return image.Stretch(preview, whole);
}

PictureView CExpansionBuffer::ExpandShotToRegion(const ImageComponents& image, const PictureView& picture, Size size,
                                                 Anchor anchor) {
    if (m_Held && Size{m_Held.m_nShotDX, m_Held.m_nShotDY} == size && m_Anchor == anchor) {
        return m_Held;
    }
    ForgetPicture();
    const ULONG bytes = kBgraBytes * size.width * size.height;
    const HRESULT drawn = zel::Guarded([&] {
        if (m_pExpandBuffer.Size() < bytes) {
            m_pExpandBuffer = {};
            m_pExpandBuffer = CPixelMemory(bytes);
        }
        return DrawExpanded(image, picture, Canvas::Packed(m_pExpandBuffer.Data(), size), anchor);
    });
    if (drawn == S_OK) {
        m_Held = PictureView::OfLines(m_pExpandBuffer.Data(), bytes, size, TitleShotDataType_BGRA);
        m_Anchor = anchor;
    }
    return m_Held;
}

}  // namespace zeltv
