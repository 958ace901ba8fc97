#include "framework/pixel_types.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(PixelTypes, AspectRatioIsInLowestTermsWithTwoExceptions) {
    const ULONG cases[][4] = {{720, 576, 4, 3},    {720, 480, 4, 3},       {720, 486, 40, 27}, {1920, 1080, 16, 9},
                              {3840, 1920, 18, 9}, {4096, 2160, 256, 135}, {0, 1080, 0, 1080}};
    for (const auto& [dx, dy, expectedX, expectedY] : cases) {
        ULONG x = 0;
        ULONG y = 0;
        GetFrameAspectRatio(dx, dy, &x, &y);
        EXPECT_EQ(std::pair(x, y), std::pair(expectedX, expectedY)) << dx << " by " << dy;
    }
}

TEST(PixelTypes, UnknownTypesAndBottomUpBgrCountAsBgra) {
    for (const CTitleShotDataType type : {TitleShotDataType_BGR_Flipped, static_cast<CTitleShotDataType>(-1)}) {
        EXPECT_EQ(GetDataTypeBytesPerPixel(type), 4);
        EXPECT_EQ(GetDataTypeConvertFormat(type), 8);
    }
}

}  // namespace
}  // namespace zel
