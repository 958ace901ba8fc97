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

inline YuvBlock ToYuv(YuvBlock block) {
    return block;
}

// A pair gets the mean chroma of its pixels. Alpha plays no part.
inline YuvBlock ToYuv(RgbBlock block) {
    // The sums have seven bits more than the 16-bit values.
    constexpr int kExtraBits = 7;
    constexpr int kBits = 8 + kExtraBits;
    const auto value = [](Words blueRed, Words greenAlpha, int blue, int green, int red, int offset) {
        const SignedLanes sum = Dot(blueRed, WordPairs(blue, red)) + Dot(greenAlpha, WordPairs(green, 0));
        return (sum + ((2 * offset + 1) << (kExtraBits - 1))) >> kExtraBits;
    };
    const auto luma = [&](Words pixels) {
        return value(pixels & 0xFF, pixels >> 8, Fixed(kBlueShare * kLumaRange, kBits),
                     Fixed(kGreenShare * kLumaRange, kBits), Fixed(kRedShare * kLumaRange, kBits), kBlackLuma);
    };
    const auto [even, odd] = SplitPairs(block);

    // The chroma factors are halved, since they meet the sum of two pixels, and add up to 0, so that grey stays grey.
    constexpr int kOwn = Fixed(kChromaRange / 4, kBits);
    constexpr int kRedInU = Fixed(kChromaRange / 4 * kRedShare / (1 - kBlueShare), kBits);
    constexpr int kBlueInV = Fixed(kChromaRange / 4 * kBlueShare / (1 - kRedShare), kBits);
    const Words blueRed = (even & 0xFF) + (odd & 0xFF);
    const Words greenAlpha = (even >> 8) + (odd >> 8);
    const SignedLanes u = value(blueRed, greenAlpha, kOwn, kRedInU - kOwn, -kRedInU, kNeutralChroma);
    const SignedLanes v = value(blueRed, greenAlpha, -kBlueInV, kBlueInV - kOwn, kOwn, kNeutralChroma);

    return {As<Words>(luma(even) | luma(odd) << 16), As<Words>(u | v << 16)};
}

}  // namespace zelimg::ZEL_VECTOR_SET
