#include "client/region/shot_geometry.h"

#include <algorithm>
#include <limits>

#include "framework/pixel_types.h"

namespace zeltv {
namespace {

// The image components and the video callbacks count bytes in signed 32 bits.
constexpr LONGLONG kMaxShotSize = std::numeric_limits<LONG>::max();

constexpr LONG EvenBelow(LONG value) {
    return value & ~1;
}

}  // namespace

std::optional<ULONG> ShotSize(CTitleShotDataType type, LONGLONG width, LONGLONG height) {
    if (width < 0 || height < 0) {
        return std::nullopt;
    }
    const LONGLONG pitch = (zel::GetDataTypeBytesPerPixel(type) * width + 3) / 4 * 4;
    if (pitch > kMaxShotSize || height > kMaxShotSize || pitch * height > kMaxShotSize) {
        return std::nullopt;
    }
    return static_cast<ULONG>(pitch * height);
}

std::optional<ULONG> ShotSize(CTitleShotDataType type, const CRegionInfo& region) {
    return ShotSize(type, LONGLONG{region.x1} - region.x0, LONGLONG{region.y1} - region.y0);
}

ShotGeometry::ShotGeometry(LONG regionWidth, LONG regionHeight, LONG dx, LONG dy)
    : width(regionWidth),
      height(regionHeight),
      copyW(EvenBelow(std::min(dx, width))),
      copyH(std::min(dy, height)),
      offX(EvenBelow((width - copyW) / 2)),
      offY(EvenBelow((height - copyH) / 2)),
      rightCols(width - offX - copyW),
      bottomRows(height - offY - copyH) {}

}  // namespace zeltv
