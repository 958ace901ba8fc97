#pragma once

#include "components/image/pixels/kernels.h"
#include "components/image/pixels/vectors.h"

namespace zelimg::ZEL_VECTOR_SET {

// Weighted sums of a few pixels, in words with six fraction bits. Each tap loses less than one of those.
template <std::ptrdiff_t kTaps>
struct ShortFilter {
    static constexpr bool kTapsAreNearby = true;

    template <typename Tap>
    Words Sum(Tap tap) const {
        constexpr int kFractionBits = kWeightBits - 8;
        Words blueRed = AllWords((1 << kFractionBits) / 2 + kTaps / 2);
        Words greenAlpha = blueRed;
#pragma GCC unroll 4
        for (std::ptrdiff_t index = 0; index < kTaps; ++index) {
            const auto [pixels, weights] = tap(index);
            blueRed += MulHigh(pixels << 8, weights);
            greenAlpha += MulHigh(pixels & 0xFF00, weights);
        }
        return blueRed >> kFractionBits | greenAlpha >> kFractionBits << 8;
    }
};

// Exact sums, for the reductions by more than two, in which the losses of many taps would add up.
struct LongFilter {
    static constexpr bool kTapsAreNearby = false;

    template <typename Tap>
    Words Sum(Tap tap) const {
        SignedLanes blue = SignedLanes{} + (1 << kWeightBits) / 2;
        SignedLanes green = blue;
        SignedLanes red = blue;
        SignedLanes alpha = blue;
        for (std::ptrdiff_t index = 0; index < taps; ++index) {
            const auto [pixels, weights] = tap(index);
            const Words low = weights & WordPairs(0xFFFF, 0);
            const Words high = weights & WordPairs(0, 0xFFFF);
            blue += Dot(pixels & 0xFF, low);
            green += Dot(pixels >> 8, low);
            red += Dot(pixels & 0xFF, high);
            alpha += Dot(pixels >> 8, high);
        }
        const auto byte = [](SignedLanes sums) { return As<Lanes>(sums) >> kWeightBits; };
        return As<Words>(byte(blue) | byte(green) << 8 | byte(red) << 16 | byte(alpha) << 24);
    }

    std::ptrdiff_t taps;
};

struct WeightedPixels {
    Words pixels;
    Words weights;
};

// Fills a line with the vectors that sum(filter, x, bytes) gives; the last one may have fewer bytes than a vector.
template <typename Function>
void FilterLine(std::uint8_t* dst, std::ptrdiff_t pixels, std::ptrdiff_t taps, Function sum) {
    const auto fill = [&](auto filter) {
        const auto write = [&](std::ptrdiff_t x, std::ptrdiff_t bytes) {
            const Words vector = sum(filter, x, bytes);
            std::memcpy(dst + 4 * x, &vector, bytes);
        };
        std::ptrdiff_t x = 0;
        for (; x + kLanes <= pixels; x += kLanes) {
            write(x, kVectorBytes);
        }
        if (x < pixels) {
            write(x, 4 * (pixels - x));
        }
    };
    switch (taps) {
    case 2:
        return fill(ShortFilter<2>());
    case 3:
        return fill(ShortFilter<3>());
    case 4:
        return fill(ShortFilter<4>());
    default:
        return fill(LongFilter{taps});
    }
}

[[gnu::flatten]] inline void FilterVertically(const VerticalJob& line) {
    const VerticalJob job = line;
    FilterLine(job.dst, job.pixels, job.taps, [&](auto filter, std::ptrdiff_t x, std::ptrdiff_t bytes) {
        return filter.Sum([&](std::ptrdiff_t tap) {
            Words pixels = {};
            std::memcpy(&pixels, job.lines[tap] + 4 * x, bytes);
            return WeightedPixels{pixels, As<Words>(Lanes{} + job.weights[tap * job.weightsStep])};
        });
    });
}

[[gnu::flatten]] inline void FilterHorizontally(const HorizontalJob& line) {
    const HorizontalJob job = line;
    FilterLine(job.dst, job.pixels, job.taps, [&](auto filter, std::ptrdiff_t x, std::ptrdiff_t) {
        const SignedLanes indices = As<SignedLanes>(Load(job.starts + x)) - job.starts[x];
        return filter.Sum([&](std::ptrdiff_t tap) {
            // Two taps use one address, so that LoadNearby reads the same vectors for both.
            const std::uint8_t* src = job.src + 4 * (job.starts[x] + (tap & ~1));
            const SignedLanes lanes = indices + static_cast<int>(tap & 1);
            return WeightedPixels{filter.kTapsAreNearby ? LoadNearby(src, lanes) : LoadIndexed(src, lanes),
                                  Load(job.weights + tap * job.weightsStep + x)};
        });
    });
}

}  // namespace zelimg::ZEL_VECTOR_SET
