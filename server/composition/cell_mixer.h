#pragma once

#include "server/composition/composition_cell.h"
#include "server/composition/image_components.h"

namespace zeltv {

// Draws whole cells into the target's own BGRA frame. The pixels are those that the pixel operations give field by
// field, but a layer is read once from top to bottom, and the bands share no lock. It lives for one frame.
class CCellMixer {
public:
    CCellMixer(const ImageComponents& image, const Canvas& frame, bool straightAlpha)
        : m_Image(image), m_Frame(frame), m_bStraightAlpha(straightAlpha) {}

    // A failure leaves the cell half drawn.
    HRESULT Compose(const CCompositionCell& cell) const;

private:
    HRESULT ComposeStrip(const CCompositionCell& cell, const Rect& strip) const;
    HRESULT Draw(ImageComponents::Mix mix, const Rect& rect, const Layer& layer) const;

    const ImageComponents& m_Image;
    Canvas m_Frame;
    bool m_bStraightAlpha;
};

}  // namespace zeltv
