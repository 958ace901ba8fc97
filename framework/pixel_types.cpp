#include "framework/pixel_types.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace zel {
namespace {

struct PixelType {
    CTitleShotDataType type;
    LONG bytesPerPixel;
    LONG convertFormat;
};

// Every other type is treated as BGRA.
constexpr PixelType kPixelTypes[] = {
    {TitleShotDataType_BGR, 3, kFormatBgr},      {TitleShotDataType_UYVY, 2, kFormatUyvy},
    {TitleShotDataType_YUY2, 2, kFormatYuy2},    {TitleShotDataType_UYVY_HD, 2, kFormatUyvy},
    {TitleShotDataType_YUY2_HD, 2, kFormatYuy2}, {TitleShotDataType_Y210, 4, kFormatY210},
    {TitleShotDataType_Y216, 4, kFormatY216},    {TitleShotDataType_Zel10, 4, kFormatZel10},
};

PixelType Describe(CTitleShotDataType type) {
    const auto* found = std::ranges::find(kPixelTypes, type, &PixelType::type);
    return found != std::end(kPixelTypes) ? *found : PixelType{type, 4, kFormatBgra};
}

}  // namespace

LONG GetDataTypeBytesPerPixel(CTitleShotDataType type) {
    return Describe(type).bytesPerPixel;
}

LONG GetDataTypeConvertFormat(CTitleShotDataType type) {
    return Describe(type).convertFormat;
}

bool IsYuv(CTitleShotDataType type) {
    const LONG format = GetDataTypeConvertFormat(type);
    return format != kFormatBgra && format != kFormatBgr;
}

void GetFrameAspectRatio(ULONG dx, ULONG dy, ULONG* aspectX, ULONG* aspectY) {
    const bool standardDefinition = dx == 720 && (dy == 576 || dy == 480);
    const ULONG divisor = dx != 0 && dy != 0 ? std::gcd(dx, dy) : 1;
    *aspectX = standardDefinition ? 4 : dx / divisor;
    *aspectY = standardDefinition ? 3 : dy / divisor;
    if (*aspectX == 2 && *aspectY == 1) {
        *aspectX = 18;
        *aspectY = 9;
    }
}

}  // namespace zel
