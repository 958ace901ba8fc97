#pragma once

#include <array>
#include <optional>

#include "server/composition/picture_view.h"

namespace zeltv {

// All that the compositor knows of a region. The region fills it in at the end of each frame pass, under the target's
// lock, and the band workers read it while the frame thread waits for them.
struct Layer {
    // These change only together with a rebuild of the plan.
    CTitleFifoId id{};
    Rect rect;
    LONG z = 0;
    bool background = false;
    bool cutAtOddColumn = false;  // A cell's edge parts two pixels that share their colour in a YUV picture.

    PictureView picture;  // When there is one, it holds the whole rectangle.
    bool solid = false;   // The shot fills the rectangle and has no alpha of its own, whatever it was converted to.
    std::array<LONG, kFieldCount> alfa{};
    std::optional<LONG> lateField;  // A late picture shows this one of its fields in both fields of the frame.
    bool changed = false;
    bool customDataSource = false;

    bool IsVisible() const { return picture && (alfa[0] != 0 || alfa[1] != 0); }
    bool HasFullAlfa() const { return alfa[0] >= kOpaque && alfa[1] >= kOpaque; }

    // The pixel of the picture that is shown at this place of the frame.
    BYTE* Address(LONG x, LONG y) const {
        const LONG line = y - rect.top;
        return picture.Line(lateField ? line - line % 2 + *lateField : line) + picture.Bytes(x - rect.left);
    }
};

}  // namespace zeltv
