#pragma once

#include "components/image/pixels/colour.h"

// Weighting and layering of blocks. Nothing and all, the two ends of an alpha, give exact results.
namespace zelimg::ZEL_VECTOR_SET {

// value * fraction / 65536, rounded up, so that the largest fraction changes nothing.
inline Words ScaleWords(Words values, Words fractions) {
    return MulHigh(values, fractions) - As<Words>(values * fractions != 0);
}

// The alpha of each BGRA pixel as a 16-bit fraction, in both of its words.
inline Words AlphaOf(Words pixels) {
    return SpreadTopByte(pixels);
}

// What each pixel leaves for those behind it, as a 16-bit fraction. A plain ~ would do, but for AVX-512 the compiler
// makes it an instruction that waits for the previous block.
inline Words ClearOf(Words pixels) {
    return AlphaOf(pixels ^ 0xFF00);
}

// The 16-bit fractions times alpha / 255, as the 15-bit fractions that MulRounded takes.
inline Words Weights(Words fractions, int alpha) {
    return MulHigh(fractions, AllWords((alpha * 257 + 1) / 2));
}

inline Words ScaleChannels(Words pixels, Words weights) {
    return MulRounded(pixels & 0xFF, weights) | MulRounded(pixels >> 8, weights) << 8;
}

// The premultiplied pixels that have these colours, and the weights for their alpha.
inline Words Premultiply(Words pixels, Words weights) {
    return ScaleChannels(pixels | WordPairs(0, 0xFF00), weights);
}

inline Words PutBehind(Words front, Words pixels, int alpha) {
    return AddBytesSaturating(front, Premultiply(pixels, Weights(MulHigh(AlphaOf(pixels), ClearOf(front)), alpha)));
}

inline Words ScaleAlpha(Words pixels, int alpha) {
    if (alpha == 255) {
        return pixels;
    }
    return (pixels & WordPairs(0xFFFF, 0x00FF)) | MulHigh(pixels >> 8, WordPairs(0, alpha * 65536 / 255)) << 8;
}

inline Words Unpremultiply(Words pixels) {
    // A float quotient of numbers this small never rounds up to a whole number. The divisor of a transparent pixel is
    // raised to give 65536, whose low word is the factor 0.
    const Floats alphas = __builtin_convertvector(As<SignedLanes>(As<Lanes>(pixels) >> 24), Floats);
    const Floats divisors = Max(alphas, Floats{} + 65280.0F / 65536);
    const auto factors = As<Words>(__builtin_convertvector(65280.0F / divisors, SignedLanes));

    const Words blueRed = MulHigh(pixels << 8, SpreadLow(factors));
    const Words greenAlpha = MulHigh(pixels & 0xFF00, factors | WordPairs(0, 256));
    return Min(blueRed, AllWords(255)) | Min(greenAlpha, AllWords(255)) << 8;
}

// A weighted source in YUV: how it looks in front of black, and the fraction of the background that shows through it.
struct YuvLayer {
    YuvBlock onBlack;
    YuvBlock clear;
};

inline RgbBlock WeighAsRgb(RgbBlock block, int alpha) {
    return {Premultiply(block.first, Weights(AlphaOf(block.first), alpha)),
            Premultiply(block.second, Weights(AlphaOf(block.second), alpha))};
}

inline YuvLayer WeighAsYuv(RgbBlock block, int alpha) {
    const RgbBlock weighted = WeighAsRgb(block, alpha);
    const RgbBlock pairs = SplitPairs(weighted);
    const Words even = ClearOf(pairs.first);
    const Words odd = ClearOf(pairs.second);
    const Words each = (even & WordPairs(0xFFFF, 0)) | (odd & WordPairs(0, 0xFFFF));
    const Words mean = (even & odd) + ((even ^ odd) >> 1);
    return {ToYuv(weighted), {each, mean}};
}

inline YuvLayer WeighAsYuv(YuvBlock block, int alpha) {
    const Words weight = AllWords(alpha * 257);
    const auto onBlack = [&](Words values, int black) {
        return AddSaturating(ScaleWords(values, weight), ScaleWords(AllWords(black), ~weight));
    };
    return {{onBlack(block.luma, kBlackLuma), onBlack(block.chroma, kNeutralChroma)}, {~weight, ~weight}};
}

inline RgbBlock PutInFront(RgbBlock back, RgbBlock weighted) {
    const auto over = [](Words behind, Words pixels) {
        return AddBytesSaturating(pixels, ScaleChannels(behind, ClearOf(pixels) >> 1));
    };
    return {over(back.first, weighted.first), over(back.second, weighted.second)};
}

inline YuvBlock PutInFront(YuvBlock back, YuvLayer layer) {
    // The background takes the place of the black that showed through.
    const auto over = [](Words behind, Words onBlack, Words clear, int black) {
        return AddSaturating(SubtractSaturating(onBlack, ScaleWords(AllWords(black), clear)),
                             ScaleWords(behind, clear));
    };
    return {over(back.luma, layer.onBlack.luma, layer.clear.luma, kBlackLuma),
            over(back.chroma, layer.onBlack.chroma, layer.clear.chroma, kNeutralChroma)};
}

}  // namespace zelimg::ZEL_VECTOR_SET
