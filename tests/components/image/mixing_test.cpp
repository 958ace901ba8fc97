/*
 * Runs the mixing operations with each supported kernel set and judges the resulting bytes in two
 * ways. The sweeps go through CheckAgainstReference and CheckEveryKernelSet, where the first
 * result is compared with a floating-point model within a tolerance and the later ones must repeat
 * its bytes exactly. The other tests build whole lines in memory and let ExpectExactly demand
 * bytes that follow from integer formulas or known colours. The tolerance catches wrong colours,
 * while the byte comparisons catch kernel sets that round differently.
 */
#include "components/image/pixels/mixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/components/image/guarded_picture.h"
#include "tests/components/image/reference_pixels.h"

namespace zeltest {
namespace {

using namespace zelimg;
using Bytes = std::vector<std::uint8_t>;

const std::vector kFormats = {Format::kBgra, Format::kBgr,  Format::kUyvy, Format::kYuy2,
                              Format::kY210, Format::kY216, Format::kZel10};

// One operation, with the pictures as they were before it.
struct Scene {
    Operation operation;
    Source before;
    Source src;
    int alpha;
};

// Converts the source into the colour space of the destination before mixing, so the weights apply
// to Y, U and V when the destination is YUV. Chroma stays per pixel here; MatchesReference
// averages it over a pair.
Pixel ExpectedPixel(const Scene& scene, int x, int y) {
    const bool rgb = IsRgb(scene.before.format);
    Pixel src = ReadPixel(scene.src, x, y);
    if (IsRgb(scene.src.format) != rgb) {
        src = rgb ? YuvToRgb(src) : RgbToYuv(src);
    }
    // The alpha of the pixel and that of the operation multiply: 128 and 200 give 128 / 255 * 200
    // / 255, about 0.39. The pixel holds doubles, so no division truncates.
    const double weight = src[kAlpha] / 255 * scene.alpha / 255;
    if (scene.operation == Operation::kConvert || scene.operation == Operation::kScaleAlpha) {
        return {src[0], src[1], src[2], 255 * weight};
    }

    // With 255 in the alpha channel the colour formulas below also yield the alpha: over an old
    // alpha of 0 it comes to 255 * weight.
    src[kAlpha] = 255;
    const Pixel black = rgb ? Pixel{0, 0, 0, 0} : Pixel{16, 128, 128, 0};
    // Weighing disregards what the destination held and mixes with black of alpha 0, which in YUV
    // is 16, 128, 128 and not zeros.
    const Pixel old = scene.operation == Operation::kWeigh ? black : ReadPixel(scene.before, x, y);
    Pixel pixel;
    for (int i = 0; i < 4; ++i) {
        // The old colour counts in full and the source fills what the old alpha leaves open. An
        // old colour may be larger than its alpha permits, hence the limit: an old 200 with alpha
        // 100 and a source of 250 at full weight make about 352, which becomes 255.
        pixel[i] = scene.operation == Operation::kPutBehind
                       ? std::min(old[i] + src[i] * weight * (1 - old[kAlpha] / 255), 255.0)
                       : src[i] * weight + old[i] * (1 - weight);
    }
    return pixel;
}

// The difference between neighbouring values of a format, on the scale of 8-bit values.
double Resolution(Format format, bool halfPair) {
    if (format == Format::kY216) {
        return 1.0 / 256;
    }
    // The last half pair of a kZel10 line has no byte of lower bits, so its values move in whole
    // steps.
    return format == Format::kY210 || (format == Format::kZel10 && !halfPair) ? 0.25 : 1;
}

testing::AssertionResult MatchesReference(const Scene& scene, const Source& result) {
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            Pixel expected = ExpectedPixel(scene, x, y);
            // ReadPixel reports an alpha of 255 for formats that store none, so comparing it would
            // say nothing about the result.
            int channels = result.format == Format::kBgra ? 4 : 3;
            double tolerance = 1.5;  // Up to three roundings to eight bits.
            if (!IsRgb(result.format)) {
                // True for the last pixel of an odd width: at width 17, x = 16 has the partner 16
                // ^ 1 = 17, which lies outside the picture.
                const bool halfPair = (x ^ 1) == result.width;
                const Pixel partner = halfPair ? expected : ExpectedPixel(scene, x ^ 1, y);
                // Both pixels of a pair share one U and one V, so the mean of the two expected
                // values is what must be stored.
                expected = {expected[0], (expected[1] + partner[1]) / 2, (expected[2] + partner[2]) / 2};
                // A half pair has no V of its own, and ReadPixel borrows that of the pair before,
                // so Y and U alone are compared.
                channels = halfPair ? 2 : 3;
                if (!IsRgb(scene.src.format)) {
                    // Without a conversion from RGB the bound is one step of the format and 2 /
                    // 256 more, which is about 0.258 for kY210.
                    tolerance = Resolution(result.format, halfPair) + 2.0 / 256;
                }
            }
            const Pixel actual = ReadPixel(result, x, y);
            for (int i = 0; i < channels; ++i) {
                if (std::abs(actual[i] - expected[i]) > tolerance) {
                    return testing::AssertionFailure() << "channel " << i << " at " << x << "," << y << " is "
                                                       << actual[i] << ", not " << expected[i];
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

void CheckEveryKernelSet(Operation operation, Format dstFormat, Format srcFormat, int alpha, int width) {
    SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(srcFormat) << " into "
                                    << static_cast<int>(dstFormat) << ", alpha " << alpha << ", width " << width);
    constexpr int kHeight = 3;
    // Made with the same format, size and last argument as dst below, so it still shows the old
    // contents after Mix has overwritten dst.
    const CGuardedPicture before(dstFormat, width, kHeight, Guard::kAfter, width);
    // Kept across both loops, because the bytes may depend neither on the kernel set nor on the
    // side of the guard.
    Bytes first;
    for (const Guard guard : {Guard::kAfter, Guard::kBefore}) {
        const CGuardedPicture src(srcFormat, width, kHeight, guard, 1000 + alpha);
        for (const Kernels* kernels : SupportedKernels()) {
            SCOPED_TRACE(kernels->name);
            const CGuardedPicture dst(dstFormat, width, kHeight, guard, width);
            Mix(*kernels, operation, dst.AsDestination(), src.AsSource(), alpha);

            if (first.empty()) {
                ASSERT_TRUE(MatchesReference({operation, before.AsSource(), src.AsSource(), alpha}, dst.AsSource()));
                first = dst.Bytes();
            }
            ASSERT_EQ(dst.Bytes(), first);
            ASSERT_TRUE(dst.SurroundingsAreUntouched());
        }
    }
}

void CheckAgainstReference(Operation operation, const std::vector<Format>& dstFormats, const std::vector<int>& alphas) {
    for (const Format dstFormat : dstFormats) {
        for (const Format srcFormat : kFormats) {
            for (const int alpha : alphas) {
                // Each kernel set ends a line the long way round after its own whole blocks.
                for (const int width : {1, 2, 17, 24, 31, kGroupPixels, kGroupPixels + 1, 150}) {
                    // A fatal assertion leaves only the function it stands in; without this
                    // wrapper the sweep would run on after a failure.
                    ASSERT_NO_FATAL_FAILURE(CheckEveryKernelSet(operation, dstFormat, srcFormat, alpha, width));
                }
            }
        }
    }
}

TEST(Mixing, ConvertsBetweenAllFormats) {
    // At alpha 255 the weight is the source's own alpha, so a kBgra destination must receive that
    // alpha unchanged.
    CheckAgainstReference(Operation::kConvert, kFormats, {255});
}

TEST(Mixing, WeighsIntoAllFormats) {
    CheckAgainstReference(Operation::kWeigh, kFormats, {0, 100, 255});
}

TEST(Mixing, PutsInFrontInAllFormats) {
    // Alpha 0 is tested in IsExactForOpaqueAndTransparentPixels, where the destination has to keep
    // its bytes.
    CheckAgainstReference(Operation::kPutInFront, kFormats, {1, 200, 255});
}

TEST(Mixing, PutsAllFormatsBehind) {
    // A destination without alpha reads as opaque, so nothing put behind it could show.
    CheckAgainstReference(Operation::kPutBehind, {Format::kBgra}, {1, 128, 254, 255});
}

TEST(Mixing, ScalesTheAlphaOfAllFormats) {
    CheckAgainstReference(Operation::kScaleAlpha, {Format::kBgra}, {0, 77, 255});
}

// One line in memory.
struct Line {
    Format format;
    Bytes bytes;
};

// Expects the very bytes from every kernel set. The width is that of the source.
void ExpectExactly(Operation operation, const Line& dst, const Line& src, int alpha, const Bytes& expected) {
    // PairBytes counts two pixels, so the six bytes of a two-pixel kBgr line give 2 * 6 / 6 = 2.
    const int width = static_cast<int>(2 * std::ssize(src.bytes) / PairBytes(src.format));
    for (const Kernels* kernels : SupportedKernels()) {
        Bytes result = dst.bytes;
        // An empty destination grows to the expected size with zeros; one that already has that
        // size keeps its contents for the mixing.
        result.resize(expected.size());
        // The distance between lines can be 0 because there is just one line.
        Mix(*kernels, operation, {result.data(), width, 1, 0, dst.format}, {src.bytes.data(), width, 1, 0, src.format},
            alpha);
        EXPECT_EQ(result, expected) << kernels->name << ", operation " << static_cast<int>(operation) << ", alpha "
                                    << alpha;
    }
}

// A BGRA line made from every combination of a value c and an alpha a. The three colours of a pixel differ.
Line EveryPixel(const std::function<int(int c, int a)>& colour, const std::function<int(int a)>& alpha) {
    // Gives 256 * 256 = 65536 pixels, with the alpha in the outer loop. For c = 0 the colour
    // function is asked for 0, 255 and 85, so swapped channels are noticed.
    Line line{Format::kBgra, {}};
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            for (const int value : {colour(c, a), colour(255 - c, a), colour(c ^ 0x55, a), alpha(a)}) {
                // The cast wraps modulo 256, which callers that pass std::minus rely on: c = 3 and
                // a = 5 give -2, stored as 254.
                line.bytes.push_back(static_cast<std::uint8_t>(value));
            }
        }
    }
    return line;
}

Line EveryColour(const std::function<int(int a)>& alpha) {
    return EveryPixel([](int c, int) { return c; }, alpha);
}

const Line kEmpty{Format::kBgra, {}};

TEST(Mixing, UnpremultipliesByTheIntegerFormula) {
    // The quotient is truncated before it is multiplied, and kernels must do the same. For c = 64
    // and a = 128 it is 510, and 64 * 510 >> 8 = 127. For a = 255 it is 256, which returns c
    // itself. A colour above its alpha is limited: 200 with alpha 100 would give 509. Alpha 0
    // gives black instead of a division by zero.
    const auto straight = [](int c, int a) { return a == 0 ? 0 : std::min(c * (65280 / a) >> 8, 255); };
    ExpectExactly(Operation::kUnpremultiply, kEmpty, EveryColour(std::identity()), 255,
                  EveryPixel(straight, std::identity()).bytes);
}

TEST(Mixing, ScalesAlphaByTheIntegerFormula) {
    const Line src = EveryColour(std::identity());
    for (int alpha = 0; alpha < 256; ++alpha) {
        // The factor and the product are both truncated: alpha 128 gives the factor 32896, and 255
        // * 32896 >> 16 = 127. Alpha 255 gives 65536, which keeps each a as it is. The colours
        // stay untouched.
        ExpectExactly(Operation::kScaleAlpha, kEmpty, src, alpha,
                      EveryColour([&](int a) { return a * (alpha * 65536 / 255) >> 16; }).bytes);
    }
}

TEST(Mixing, IsExactForOpaqueAndTransparentPixels) {
    // The colours c - a, wrapped to a byte, are often larger than the alpha, so this line covers
    // more than premultiplied pixels.
    const Line any = EveryPixel(std::minus(), std::identity());
    const Line opaque = EveryColour([](int) { return 255; });
    const Line transparent = EveryColour([](int) { return 0; });
    const Line nothing{Format::kBgra, Bytes(any.bytes.size())};

    ExpectExactly(Operation::kWeigh, any, opaque, 255, opaque.bytes);
    ExpectExactly(Operation::kWeigh, any, opaque, 0, nothing.bytes);
    // The colours of the transparent source still vary, and none may leak through at weight 0.
    ExpectExactly(Operation::kWeigh, any, transparent, 255, nothing.bytes);
    ExpectExactly(Operation::kPutBehind, nothing, opaque, 255, opaque.bytes);
    ExpectExactly(Operation::kPutBehind, opaque, any, 255, opaque.bytes);
    ExpectExactly(Operation::kPutInFront, any, opaque, 255, opaque.bytes);
    for (const Operation operation : {Operation::kPutBehind, Operation::kPutInFront}) {
        ExpectExactly(operation, any, transparent, 255, any.bytes);
        ExpectExactly(operation, any, opaque, 0, any.bytes);
    }

    // The key must close fully over an opaque background, whatever lies in front of it.
    const auto black = [](int, int) { return 0; };
    const Line opaqueBlack = EveryPixel(black, [](int) { return 255; });
    // An alpha a gains 255 * (1 - a / 255), so the sum must be 255 for each a, and rounding may
    // not leave it at 254.
    ExpectExactly(Operation::kPutBehind, EveryPixel(black, std::identity()), opaqueBlack, 255, opaqueBlack.bytes);

    // The clear part of a title must not alter even the lowest bit of the video.
    ExpectExactly(Operation::kPutInFront, {Format::kY216, any.bytes}, transparent, 255, any.bytes);
    // A pair takes eight bytes in kY216 as in kBgra, so the same byte lines serve as arbitrary
    // words and the widths agree.
    ExpectExactly(Operation::kPutInFront, {Format::kY216, any.bytes}, {Format::kY216, opaque.bytes}, 0, any.bytes);
}

TEST(Mixing, GivesTheStandardValuesOfKnownColours) {
    const Line blackAndWhite{Format::kBgr, {0, 0, 0, 255, 255, 255}};
    // Red, green and blue, each twice: the pixels of a pair agree, so sharing the chroma changes
    // nothing. Red has Y = 16 + 0.2126 * 219 = 62.6, stored as 63, and V = 240.
    const Line primaries{Format::kBgr, {0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0}};
    const Bytes uyvy = {128, 16, 128, 235};

    ExpectExactly(Operation::kConvert, {Format::kUyvy, {}}, blackAndWhite, 255, uyvy);
    // Words lie low byte first, so the levels 16 and 235 appear as 0, 16 and 0, 235.
    ExpectExactly(Operation::kConvert, {Format::kY216, {}}, blackAndWhite, 255, {0, 16, 0, 128, 0, 235, 0, 128});
    ExpectExactly(Operation::kConvert, {Format::kBgr, {}}, {Format::kUyvy, uyvy}, 255, blackAndWhite.bytes);
    ExpectExactly(Operation::kConvert, {Format::kYuy2, {}}, primaries, 255,
                  {63, 102, 63, 240, 173, 42, 173, 26, 32, 240, 32, 118});
}

// The 8-bit formats are made from RGB in one step of their own, which must round just as the 16-bit values are rounded.
TEST(Mixing, ConvertsRgbToByteYuvAsItRoundsTheWordFormat) {
    const Line src = EveryPixel(std::minus(), std::identity());
    const int width = static_cast<int>(std::ssize(src.bytes) / 4);
    Bytes words(4 * src.bytes.size() / 2);
    Mix(*SupportedKernels().front(), Operation::kConvert, {words.data(), width, 1, 0, Format::kY216},
        {src.bytes.data(), width, 1, 0, Format::kBgra}, 255);

    // Y216 holds Y0, U, Y1 and V for each pair.
    const auto byte = [&](std::size_t word) {
        // Adding 128 rounds to the nearest byte: 0x7F80 becomes 0x80, 0x7F7F stays 0x7F. Without
        // the limit, words from 0xFF80 up would reach 256 and wrap to 0 in the cast.
        return static_cast<std::uint8_t>(std::min(words[2 * word] + 256 * words[2 * word + 1] + 128, 0xFFFF) >> 8);
    };
    Bytes uyvy;
    Bytes yuy2;
    for (std::size_t pair = 0; pair < words.size() / 8; ++pair) {
        // UYVY wants U, Y0, V, Y1, so neighbouring words change places; YUY2 keeps the order of
        // the words.
        for (const std::size_t word : {1, 0, 3, 2}) {
            uyvy.push_back(byte(4 * pair + word));
        }
        for (const std::size_t word : {0, 1, 2, 3}) {
            yuy2.push_back(byte(4 * pair + word));
        }
    }
    ExpectExactly(Operation::kConvert, {Format::kUyvy, {}}, src, 255, uyvy);
    ExpectExactly(Operation::kConvert, {Format::kYuy2, {}}, src, 255, yuy2);
}

TEST(Mixing, KeepsTenBitsThroughZel10) {
    // The word of Y0 is 0x2280: its high byte 0x22 goes to the second byte of kZel10, and its next
    // two bits, 10, to bits 2 and 3 of the last byte. U, V and Y1 leave 01, 11 and 00 in the same
    // way. The six lowest bits of each word are zero, so the way back is exact too.
    const Line y210{Format::kY210, {0x80, 0x22, 0x40, 0x11, 0x00, 0x44, 0xC0, 0x33}};
    const Line zel10{Format::kZel10, {0x11, 0x22, 0x33, 0x44, 0b00'11'10'01}};

    ExpectExactly(Operation::kConvert, {Format::kZel10, {}}, y210, 255, zel10.bytes);
    ExpectExactly(Operation::kConvert, {Format::kY210, {}}, zel10, 255, y210.bytes);
}

}  // namespace
}  // namespace zeltest
