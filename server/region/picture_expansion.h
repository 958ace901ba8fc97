#pragma once

#include "server/composition/canvas.h"
#include "server/composition/image_components.h"
#include "server/composition/picture_view.h"

namespace zeltv {

// Where a picture goes in a rectangle that it does not fill.
enum class Anchor { kCentre, kTopLeft };

// Draws the picture into the canvas as BGRA, cut to its size, with transparent borders. The canvas has no padding.
HRESULT DrawExpanded(const ImageComponents& image, const PictureView& picture, const Canvas& canvas, Anchor anchor);

// A preview is BGRA, no larger than the frame, and fits the caller's buffer.
HRESULT CheckPreviewRequest(Size size, CTitleShotDataType type, LONG cb, const BYTE* buffer, Size frame);

// A preview of the picture as it stands in a region of that size. It throws std::bad_alloc.
HRESULT DrawPreview(const ImageComponents& image, const PictureView& picture, Size region, const Canvas& preview);

// A BGRA copy of a region's picture in the region's size, drawn again only when the picture or the size has changed.
// It owns its pixels and is guarded by the target's lock.
class CExpansionBuffer {
public:
    // No picture when memory or the converter fails; the next call tries again.
    PictureView ExpandShotToRegion(const ImageComponents& image, const PictureView& picture, Size size, Anchor anchor);

    void ForgetPicture() { m_Held = {}; }

private:
    CPixelMemory m_pExpandBuffer;
    PictureView m_Held;
    Anchor m_Anchor = Anchor::kCentre;
};

}  // namespace zeltv
