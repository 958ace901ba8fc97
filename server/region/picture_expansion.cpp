/*
 * Draws a picture into a BGRA canvas field by field, cutting it where it is too large and clearing
 * the space that it leaves. DrawPreview and CExpansionBuffer build on this: the first stretches
 * the result when the preview differs in size from the region, the second keeps it for later
 * calls. The borders are cleared last, so a canvas is complete only when DrawExpanded has
 * succeeded.
 */
#include "server/region/picture_expansion.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "framework/pixel_types.h"
#include "framework/result.h"

namespace zeltv {
namespace {

// At even offsets, so that fields stay fields.
Rect PlaceIn(Size whole, const PictureView& picture, Anchor anchor) {
    const LONG width = std::min(picture.m_nShotDX, whole.width);
    const LONG height = std::min(picture.m_nShotDY, whole.height);
    const LONG left = anchor == Anchor::kCentre ? (whole.width - width) / 4 * 2 : 0;
    // Dividing by 4 and then doubling rounds down to an even number: 486 lines in 1080 leave 594,
    // and the top is 296, not 297.
    const LONG top = anchor == Anchor::kCentre ? (whole.height - height) / 4 * 2 : 0;
    return {left, top, left + width, top + height};
}

HRESULT Convert(const ImageComponents& image, const Canvas& to, const SourceLines& from) {
    // The converter turns the rows round between YUV and RGB.
    const SourceLines lines = zel::IsYuv(from.type) ? from.LastLineFirst(to.rows) : from;
    return image.m_pConvertImage->Convert(to.pixels, lines.pixels, to.width, to.rows, to.step, lines.step,
                                          zel::kFormatBgra, lines.Format());
}

// The converter takes a pair that the width cuts for the end of the line, and gives its first pixel a colour of its
// own making. Where the picture goes on, that pixel is converted again from its whole pair, a few rows at a time so
// that a frame allocates nothing.
HRESULT ConvertCutPair(const ImageComponents& image, const Canvas& to, const SourceLines& from,
                       const PictureView& picture) {
    constexpr LONG kRows = 64;
    std::array<BYTE, size_t{2} * kBgraBytes * kRows> pairs{};
    // The width is odd here, so this index is even and starts a pair: at width 5 it is 4, and its
    // partner is pixel 5, which the picture still has.
    const LONG last = to.width - 1;
    for (LONG top = 0; top < to.rows; top += kRows) {
        const Canvas whole = Canvas::Packed(pairs.data(), {2, std::min(kRows, to.rows - top)});
        const BYTE* lines = from.pixels + ptrdiff_t{top} * from.step + picture.Bytes(last);
        // Convert turns the rows of each batch by itself, so it must be given the lines in the
        // picture's own order.
        ZEL_RETURN_IF_FAILED(Convert(image, whole, {lines, from.step, from.type}));
        for (LONG y = 0; y < whole.rows; ++y) {
            std::memcpy(to.Line(top + y) + ptrdiff_t{last} * kBgraBytes, whole.Line(y), kBgraBytes);
        }
    }
    return S_OK;
}

HRESULT ConvertField(const ImageComponents& image, const PictureView& picture, const Canvas& canvas, const Rect& place,
                     LONG field) {
    // Takes every second canvas row, beginning with the field's own. A height of 5 gives 3 rows
    // and 2, and a height of 1 leaves none for the second field.
    const Canvas to{canvas.Line(place.top + field) + ptrdiff_t{place.left} * kBgraBytes, place.Width(),
                    (place.Height() + 1 - field) / 2, 2 * canvas.step};
    if (to.rows == 0) {
        return S_OK;
    }
    const SourceLines from{picture.Line(field), picture.m_nFieldStride, picture.m_nShotDataType};
    ZEL_RETURN_IF_FAILED(Convert(image, to, from));
    // Where the picture itself ends at the odd width, there is no further pixel to complete the
    // pair, and nothing is converted again.
    const bool cutsAPair = zel::IsYuv(from.type) && to.width % 2 != 0 && to.width < picture.m_nShotDX;
    return cutsAPair ? ConvertCutPair(image, to, from, picture) : S_OK;
}

void ClearBorders(IZelCopyMemory& memory, const Canvas& canvas, const Rect& place) {
    // The counts are in pixels. One fill covers all the rows above the picture, and one all those
    // below, because no padding lies between rows.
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
    // The sides are tested first and && stops at a failure, so the product is never formed for
    // sides larger than the frame's.
    const bool fits = size.width >= 0 && size.width <= frame.width && size.height >= 0 && size.height <= frame.height &&
                      size.width * size.height * kBgraBytes <= cb;
    return fits ? S_OK : E_INVALIDARG;
}

HRESULT DrawPreview(const ImageComponents& image, const PictureView& picture, Size region, const Canvas& preview) {
    if (picture.m_nShotDataType == TitleShotDataType_BGRA && picture.Holds(region) && picture.IsInterleaved()) {
        // A field's stride spans two lines of an interleaved picture, so half of it is the step
        // from one line to the next.
        return image.Stretch(preview, {picture.m_pField0, region.width, region.height, picture.m_nFieldStride / 2});
    }
    // With no change of size, the preview serves as the canvas and no further memory is needed.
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
    // The picture is not compared, so the caller must call ForgetPicture when it changes.
    if (m_Held && Size{m_Held.m_nShotDX, m_Held.m_nShotDY} == size && m_Anchor == anchor) {
        return m_Held;
    }
    // The drawing below overwrites the pixels that m_Held refers to, so after a failure the old
    // view must not be found here.
    ForgetPicture();
    const ULONG bytes = kBgraBytes * size.width * size.height;
    const HRESULT drawn = zel::Guarded([&] {
        if (m_pExpandBuffer.Size() < bytes) {
            // The old block is given up first, so that the two are not held at once. A block that
            // is already large enough is used again for a smaller size.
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
