/*
 * Scales BGRA pictures with CScaler and compares the result with a triangle filter in floating
 * point. Shares gives the weights along one axis, ExpectedPixel combines those of columns and
 * lines, and LargestError finds the worst channel. ScaleWithEveryKernelSet also requires equal
 * bytes of all kernel sets, so one result stands for all in the slow comparison. The last test
 * counts allocations while one scaler serves two pairs of sizes in turn.
 */
#include "components/image/pixels/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/components/image/allocation_count.h"
#include "tests/components/image/guarded_picture.h"
#include "tests/components/image/reference_pixels.h"

namespace zeltest {
namespace {

using namespace zelimg;

struct Sizes {
    int srcWidth;
    int srcHeight;
    int dstWidth;
    int dstHeight;
};

constexpr Sizes kSizes[] = {
    {96, 12, 64, 8}, {70, 9, 70, 9}, {130, 8, 65, 4},    {99, 11, 50, 6}, {101, 13, 50, 6}, {33, 5, 100, 17},
    {40, 30, 90, 7}, {1, 1, 37, 3},  {1920, 40, 21, 13}, {3, 2160, 5, 1}, {3840, 2, 1, 2},
};

// The share of each source pixel in a scaled one.
std::vector<double> Shares(int position, int dstSize, int srcSize) {
    const double ratio = static_cast<double>(srcSize) / dstSize;
    std::vector<double> shares;
    double total = 0;
    for (int i = 0; i < srcSize; ++i) {
        // A triangle around the centre of the scaled pixel, reaching at least one source pixel to
        // each side. From 96 to 64 the ratio is 1.5 and position 0 has its centre at 0.75, so the
        // first two source pixels get 0.833 and 0.5, and the third nothing.
        shares.push_back(std::max(0.0, 1 - std::abs(i + 0.5 - (position + 0.5) * ratio) / std::max(ratio, 1.0)));
        total += shares.back();
    }
    for (double& share : shares) {
        // Makes the shares add up to 1, in that example 0.625 and 0.375, even at an edge where
        // part of the triangle lies outside the picture.
        share /= total;
    }
    return shares;
}

Pixel ExpectedPixel(const Source& src, const std::vector<double>& columns, const std::vector<double>& lines) {
    Pixel sum = {};
    for (int y = 0; y < src.height; ++y) {
        // Lines without a share are skipped, which keeps a source of 2160 lines affordable.
        for (int x = 0; lines[y] > 0 && x < src.width; ++x) {
            const Pixel pixel = ReadPixel(src, x, y);
            for (int i = 0; i < 4; ++i) {
                sum[i] += pixel[i] * columns[x] * lines[y];
            }
        }
    }
    return sum;
}

double LargestError(const Source& src, const Source& result) {
    double largest = 0;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const Pixel expected =
                ExpectedPixel(src, Shares(x, result.width, src.width), Shares(y, result.height, src.height));
            const Pixel actual = ReadPixel(result, x, y);
            for (int i = 0; i < 4; ++i) {
                largest = std::max(largest, std::abs(actual[i] - expected[i]));
            }
        }
    }
    return largest;
}

// Scales with every kernel set, expects the same bytes of all, and gives the largest error of the result.
double ScaleWithEveryKernelSet(CScaler& scaler, const Source& src, const Sizes& sizes, Guard guard) {
    const CGuardedPicture first(Format::kBgra, sizes.dstWidth, sizes.dstHeight, guard, 2);
    scaler.Scale(*SupportedKernels().front(), first.AsDestination(), src);
    for (const Kernels* kernels : SupportedKernels()) {
        // Its last argument differs from that of first, so the two start with different contents
        // and a pixel left unwritten shows as a difference.
        const CGuardedPicture dst(Format::kBgra, sizes.dstWidth, sizes.dstHeight, guard, 3);
        scaler.Scale(*kernels, dst.AsDestination(), src);
        EXPECT_EQ(dst.Bytes(), first.Bytes()) << kernels->name;
        EXPECT_TRUE(dst.SurroundingsAreUntouched()) << kernels->name;
    }
    return LargestError(src, first.AsSource());
}

TEST(Scaler, FiltersNoiseLikeTheFormulaAndKeepsAFlatColour) {
    CScaler scaler;
    for (const Sizes& sizes : kSizes) {
        SCOPED_TRACE(testing::Message() << sizes.srcWidth << " x " << sizes.srcHeight);
        const bool sameSize = sizes.srcWidth == sizes.dstWidth && sizes.srcHeight == sizes.dstHeight;
        for (const Guard guard : {Guard::kAfter, Guard::kBefore}) {
            const CGuardedPicture src(Format::kBgra, sizes.srcWidth, sizes.srcHeight, guard, 1);
            // At equal sizes the ratio is 1 and each scaled pixel has its whole share from one
            // source pixel, so the copy must be exact.
            EXPECT_LE(ScaleWithEveryKernelSet(scaler, src.AsSource(), sizes, guard), sameSize ? 0 : 1.1);
        }

        const std::vector<std::uint32_t> line(sizes.srcWidth, 0xFF00FE01);
        // A distance of 0 between lines repeats the single line over the whole height. The shares
        // add up to 1, so the colour must come back exactly; 1e-6 covers the rounding of the
        // doubles.
        const Source flat{reinterpret_cast<const std::uint8_t*>(line.data()), sizes.srcWidth, sizes.srcHeight, 0,
                          Format::kBgra};
        EXPECT_NEAR(ScaleWithEveryKernelSet(scaler, flat, sizes, Guard::kAfter), 0, 1e-6);
    }
}

TEST(Scaler, AllocatesNothingWhileFramesAndPreviewsAlternate) {
    const CGuardedPicture frame(Format::kBgra, 192, 108, Guard::kAfter, 1);
    const CGuardedPicture device(Format::kBgra, 128, 72, Guard::kAfter, 2);
    const CGuardedPicture preview(Format::kBgra, 16, 9, Guard::kAfter, 3);
    CScaler scaler;
    const auto allocationsOfARound = [&] {
        const int before = AllocationCount();
        scaler.Scale(BestKernels(), device.AsDestination(), frame.AsSource());
        scaler.Scale(BestKernels(), preview.AsDestination(), device.AsSource());
        return AllocationCount() - before;
    };

    // The first round has to allocate, which also proves that the counter works. The second
    // repeats the same two pairs of sizes and must find all it needs in the scaler.
    EXPECT_GT(allocationsOfARound(), 0);
    EXPECT_EQ(allocationsOfARound(), 0);
}

}  // namespace
}  // namespace zeltest
