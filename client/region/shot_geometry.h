#pragma once

#include <optional>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// The queue space that a picture asks for; none when its size is negative or beyond any queue. The count rounds each
// line up to four bytes, but the lines are stored without padding, as the server reads them.
std::optional<ULONG> ShotSize(CTitleShotDataType type, LONGLONG width, LONGLONG height);
std::optional<ULONG> ShotSize(CTitleShotDataType type, const CRegionInfo& region);

// Where a picture goes in a region: in the middle, at even offsets so that fields stay fields and pairs stay pairs. A
// larger picture keeps its top-left part.
struct ShotGeometry {
    // The region's sides are not negative, and the picture's are positive.
    ShotGeometry(LONG regionWidth, LONG regionHeight, LONG dx, LONG dy);

    LONG width;
    LONG height;
    LONG copyW;
    LONG copyH;
    LONG offX;
    LONG offY;
    LONG rightCols;
    LONG bottomRows;
};

}  // namespace zeltv
