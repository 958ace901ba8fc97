#pragma once

#include "components/image/pixels/vectors.h"

namespace zelimg::ZEL_VECTOR_SET {

// The kernels work on one block at a time, which has a pair of pixels for each lane.
inline constexpr std::ptrdiff_t kBlockPixels = 2 * kLanes;

// A block as BGRA. The low bytes of the words are blue and red, the high bytes green and alpha.
struct RgbBlock {
    Words first;
    Words second;
};

// A block as 16-bit YUV. Each lane holds the Y0 and Y1, or the U and V, of one pair.
struct YuvBlock {
    Words luma;
    Words chroma;
};

inline constexpr int kBlackLuma = 16 << 8;
inline constexpr int kNeutralChroma = 128 << 8;

// BT.709 with limited range.
inline constexpr double kRedShare = 0.2126;
inline constexpr double kBlueShare = 0.0722;
inline constexpr double kGreenShare = 1 - kRedShare - kBlueShare;
inline constexpr double kLumaRange = 219.0 / 255;
inline constexpr double kChromaRange = 224.0 / 255;

consteval int Fixed(double value, int fractionBits) {
    return static_cast<int>(value * (1 << fractionBits) + (value < 0 ? -0.5 : 0.5));
}

inline RgbBlock ToRgb(RgbBlock block) {
    return block;
}

inline RgbBlock ToRgb(YuvBlock block) {
    // The sums have five fraction bits, the most with which the largest factor fits a signed word.
    constexpr int kSumBits = 5;
    constexpr int kBits = 8 + kSumBits;
    constexpr double kBluePerU = 2 * (1 - kBlueShare) / kChromaRange;
    constexpr double kRedPerV = 2 * (1 - kRedShare) / kChromaRange;
    constexpr int kOffset = Fixed(0.5 - 16 / kLumaRange, kSumBits) + 1;

    const Words centred = block.chroma - AllWords(kNeutralChroma);
    const Words u = SpreadLow(centred);
    const Words v = SpreadHigh(centred);
    const auto grey = As<SignedWords>(MulHigh(block.luma, AllWords(Fixed(1 / kLumaRange, kBits))) + AllWords(kOffset));
    const SignedWords blue = grey + MulHighSigned(u, AllWords(Fixed(kBluePerU, kBits)));
    const SignedWords red = grey + MulHighSigned(v, AllWords(Fixed(kRedPerV, kBits)));
    const SignedWords green = grey + MulHighSigned(u, AllWords(Fixed(-kBluePerU * kBlueShare / kGreenShare, kBits))) +
                              MulHighSigned(v, AllWords(Fixed(-kRedPerV * kRedShare / kGreenShare, kBits)));

    const Bytes blueThenRed = Narrow(blue >> kSumBits, red >> kSumBits);
    const Bytes greenThenAlpha = Narrow(green >> kSumBits, SignedWords{} + 255);
    const auto blueGreen = As<Words>(ZipLocally<0>(blueThenRed, greenThenAlpha));
    const auto redAlpha = As<Words>(ZipLocally<1>(blueThenRed, greenThenAlpha));
    return {Zip<0>(blueGreen, redAlpha), Zip<1>(blueGreen, redAlpha)};
}

// Puts the even pixels of a block into the first vector and the odd ones into the second.
inline RgbBlock SplitPairs(RgbBlock block) {
    const auto first = As<Lanes>(block.first);
    const auto second = As<Lanes>(block.second);
    return {As<Words>(Unzip<0>(first, second)), As<Words>(Unzip<1>(first, second))};
}

// The same within each 16 bytes, which takes one instruction for each vector: the pairs come out of order.
inline RgbBlock SplitPairsLocally(RgbBlock block) {
    const auto first = As<Lanes>(block.first);
    const auto second = As<Lanes>(block.second);
    return {As<Words>(UnzipLocally<0>(first, second)), As<Words>(UnzipLocally<1>(first, second))};
}

inline YuvBlock ToYuv(YuvBlock block) {
    return block;
}

// The factors of a YUV value have seven bits more than the 16-bit values.
inline constexpr int kYuvExtraBits = 7;
inline constexpr int kYuvBits = 8 + kYuvExtraBits;

// A YUV value as a weighted sum of the colours of a pixel, or of the sums of those of a pair.
struct YuvFactors {
    int blue;
    int green;
    int red;
    int black;  // The 16-bit value of black.

    // In each lane; the words of blueRed hold its blue and red, those of greenAlpha its green and alpha.
    SignedLanes Sum(Words blueRed, Words greenAlpha) const {
        return Dot(blueRed, WordPairs(blue, red)) + Dot(greenAlpha, WordPairs(green, 0));
    }

    // What the sum needs for the shift by the extra bits to round it to the nearest 16-bit value, above black.
    constexpr int Offset() const { return (2 * black + 1) << (kYuvExtraBits - 1); }
};

inline constexpr int kBlueInLuma = Fixed(kBlueShare * kLumaRange, kYuvBits);
inline constexpr int kGreenInLuma = Fixed(kGreenShare * kLumaRange, kYuvBits);
inline constexpr int kRedInLuma = Fixed(kRedShare * kLumaRange, kYuvBits);
inline constexpr YuvFactors kLumaFactors{kBlueInLuma, kGreenInLuma, kRedInLuma, kBlackLuma};

// The chroma factors are halved, since they meet the sum of two pixels, and add up to 0, so that grey stays grey.
inline constexpr int kOwnChroma = Fixed(kChromaRange / 4, kYuvBits);
inline constexpr int kRedInU = Fixed(kChromaRange / 4 * kRedShare / (1 - kBlueShare), kYuvBits);
inline constexpr int kBlueInV = Fixed(kChromaRange / 4 * kBlueShare / (1 - kRedShare), kYuvBits);
inline constexpr YuvFactors kUFactors{kOwnChroma, kRedInU - kOwnChroma, -kRedInU, kNeutralChroma};
inline constexpr YuvFactors kVFactors{-kBlueInV, kBlueInV - kOwnChroma, kOwnChroma, kNeutralChroma};

// A pair gets the mean chroma of its pixels. Alpha plays no part.
inline YuvBlock ToYuv(RgbBlock block) {
    const auto value = [](Words blueRed, Words greenAlpha, const YuvFactors& factors) {
        return (factors.Sum(blueRed, greenAlpha) + factors.Offset()) >> kYuvExtraBits;
    };
    const auto luma = [&](Words pixels) { return value(pixels & 0xFF, pixels >> 8, kLumaFactors); };
    const auto [even, odd] = SplitPairs(block);

    const Words blueRed = (even & 0xFF) + (odd & 0xFF);
    const Words greenAlpha = (even >> 8) + (odd >> 8);
    const SignedLanes u = value(blueRed, greenAlpha, kUFactors);
    const SignedLanes v = value(blueRed, greenAlpha, kVFactors);

    return {As<Words>(luma(even) | luma(odd) << 16), As<Words>(u | v << 16)};
}

// A sum of ToYuv, rounded to its upper byte as RoundTo<8> would round its 16-bit value, as byte kByte of its lane. The
// sums stay below 1 << 23, so that neither rounding saturates and the byte can be shifted straight to its place.
template <int kByte>
Lanes RoundedByte(SignedLanes sum, const YuvFactors& factors) {
    constexpr int kShift = 8 * kByte - kYuvBits;
    constexpr std::uint32_t kMask = 0xFFU << 8 * kByte;
    const auto rounded = As<Lanes>(sum + (factors.Offset() + (0x80 << kYuvExtraBits)));
    if constexpr (kShift > 0) {
        return rounded << kShift & kMask;
    } else if constexpr (kByte > 0) {
        return rounded >> -kShift & kMask;
    } else {
        return rounded >> -kShift;
    }
}

// The bytes of UYVY, or of YUY2 if the luma comes first, that ToYuv and rounding give, with a third of the work: each
// value is rounded once, and no 16-bit values are packed on the way.
template <bool kLumaFirst>
Words ToByteYuv(RgbBlock block) {
    constexpr int kLuma = kLumaFirst ? 0 : 1;
    constexpr int kChroma = 1 - kLuma;
    const auto [even, odd] = SplitPairsLocally(block);
    const Words blueRed = (even & 0xFF) + (odd & 0xFF);
    const Words greenAlpha = (even >> 8) + (odd >> 8);
    const Lanes pairs = RoundedByte<kLuma>(kLumaFactors.Sum(even & 0xFF, even >> 8), kLumaFactors) |
                        RoundedByte<kLuma + 2>(kLumaFactors.Sum(odd & 0xFF, odd >> 8), kLumaFactors) |
                        RoundedByte<kChroma>(kUFactors.Sum(blueRed, greenAlpha), kUFactors) |
                        RoundedByte<kChroma + 2>(kVFactors.Sum(blueRed, greenAlpha), kVFactors);
    return As<Words>(InUnzippedOrder(pairs));
}

}  // namespace zelimg::ZEL_VECTOR_SET
