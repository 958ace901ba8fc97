#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "components/image/pixels/kernels.h"
#include "components/image/pixels/vectors.h"

namespace zelimg::ZEL_VECTOR_SET {

// The sums of the filters: the blue and red, or the green and alpha, of each pixel as 8-bit values in its words.
struct ChannelPairs {
    Words blueRed;
    Words greenAlpha;

    Words Pixels() const { return blueRed | greenAlpha << 8; }
};

// Weighted sums of a few pixels, in words with six fraction bits. Each tap loses less than one of those.
template <std::ptrdiff_t kTaps>
struct ShortFilter {
    static constexpr bool kTapsAreNearby = true;
    static constexpr int kFractionBits = kWeightBits - 8;

    // What tap(index) gives for each tap, in copies: the stores of the kernel cannot change them, so they stay in
    // registers.
    template <typename Tap>
    static auto Keep(Tap tap) {
        std::array<decltype(tap(0)), kTaps> taps;
        for (std::ptrdiff_t index = 0; index < kTaps; ++index) {
            taps[index] = tap(index);
        }
        return [taps](std::ptrdiff_t index) { return taps[index]; };
    }

    // Where the sum of one channel starts.
    static Words Rounding() { return AllWords((1 << kFractionBits) / 2 + kTaps / 2); }

    // The share of a tap in the sum, for 8-bit values in the upper bytes of the words.
    static Words Share(Words values, Words weights) { return MulHigh(values, weights); }

    template <typename Tap>
    ChannelPairs Sums(Tap tap) const {
        Words blueRed = Rounding();
        Words greenAlpha = blueRed;
#pragma GCC unroll 4
        for (std::ptrdiff_t index = 0; index < kTaps; ++index) {
            const auto [pixels, weights] = tap(index);
            blueRed += Share(pixels << 8, weights);
            greenAlpha += Share(pixels & 0xFF00, weights);
        }
        return {blueRed >> kFractionBits, greenAlpha >> kFractionBits};
    }
};

// Exact sums, for the reductions by more than two, in which the losses of many taps would add up.
struct LongFilter {
    static constexpr bool kTapsAreNearby = false;

    // Too many to keep, so they are read again for each vector.
    template <typename Tap>
    static Tap Keep(Tap tap) {
        return tap;
    }

    template <typename Tap>
    ChannelPairs Sums(Tap tap) const {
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
        return {As<Words>(byte(blue) | byte(red) << 16), As<Words>(byte(green) | byte(alpha) << 16)};
    }

    std::ptrdiff_t taps;
};

// Calls the function with the filter for so many taps.
template <typename Function>
void WithFilter(std::ptrdiff_t taps, Function function) {
    switch (taps) {
    case 2:
        return function(ShortFilter<2>());
    case 3:
        return function(ShortFilter<3>());
    case 4:
        return function(ShortFilter<4>());
    default:
        return function(LongFilter{taps});
    }
}

struct WeightedPixels {
    Words pixels;
    Words weights;
};

// The pixels that a kernel fetches ahead at a time: a few cache lines, so that the fetching costs few instructions.
inline constexpr std::ptrdiff_t kFetchedPixels = 64;

// Calls step(x, count) for the pixels of a line, kStep at a time and the last time fewer if need be. Meanwhile it
// fetches the same pixels of the lines ahead into the cache.
template <std::ptrdiff_t kStep, typename Step>
void ForEachStep(std::ptrdiff_t pixels, std::span<const std::uint8_t* const> ahead, Step step) {
    static_assert(kFetchedPixels % kStep == 0);
    std::ptrdiff_t x = 0;
    for (; x + kFetchedPixels <= pixels; x += kFetchedPixels) {
        for (const std::uint8_t* line : ahead) {
            Prefetch<4 * kFetchedPixels>(line + 4 * x);
        }
#pragma GCC unroll 16
        for (std::ptrdiff_t done = 0; done < kFetchedPixels; done += kStep) {
            step(x + done, kStep);
        }
    }
    for (; x + kStep <= pixels; x += kStep) {
        step(x, kStep);
    }
    if (x < pixels) {
        step(x, pixels - x);
    }
}

// The weights of the pixels of a vector, each in both words of its lane, as the filters of BGRA take them.
inline Words WeightsOfLanes(const std::uint16_t* weights) {
    using HalfWords [[gnu::vector_size(kVectorBytes / 2)]] = std::uint16_t;
    const Lanes lanes = __builtin_convertvector(LoadValue<HalfWords>(weights), Lanes);
    return As<Words>(lanes | lanes << 16);
}

// The line between the passes is BGRA, or, for a short horizontal filter if the set has byte shuffles, four planes of
// bytes: blue, green, red and alpha. From a plane the horizontal pass looks up eight pixels of a channel with one
// shuffle, where BGRA takes a permutation of lanes for four.
template <typename HorizontalFilter>
inline constexpr bool kPlanar = kHasByteShuffles && HorizontalFilter::kTapsAreNearby;

// Writes the pixels of two vectors into the planes. Narrow makes bytes of the pairs of each 16 bytes of the two, which
// a shuffle of bytes sorts by channel, and a shuffle of lanes puts in order.
inline void WritePlanes(std::uint8_t* planes, std::ptrdiff_t planeBytes, ChannelPairs first, ChannelPairs second) {
    const auto sort = [](Words a, Words b) {
        const Bytes pairs = Narrow(As<SignedWords>(a), As<SignedWords>(b));
        const Bytes channels = Shuffle<[](int i, int) {
            const int local = i % 16;
            return i - local + local % 8 / 4 * 8 + local % 4 * 2 + local / 8;
        }>(pairs, pairs);
        return Shuffle<[](int i, int count) {
            const int pieces = count / 4;
            const int inPlane = i % (2 * pieces);
            return inPlane % pieces * 4 + i / (2 * pieces) * 2 + inPlane / pieces;
        }>(As<Lanes>(channels), As<Lanes>(channels));
    };
    const Lanes blueRed = sort(first.blueRed, second.blueRed);
    const Lanes greenAlpha = sort(first.greenAlpha, second.greenAlpha);
    StoreHalf<0>(planes, blueRed);
    StoreHalf<0>(planes + planeBytes, greenAlpha);
    StoreHalf<1>(planes + 2 * planeBytes, blueRed);
    StoreHalf<1>(planes + 3 * planeBytes, greenAlpha);
}

// Element i of the first (0) or second (1) vector of pixels whose 16 bytes come from a and b in turn.
template <int kHalf>
inline constexpr auto kTakingTurns = [](int i, int count) {
    const int piece = kHalf * count / 2 + i / 2;
    return piece % 2 * count + piece / 2 * 2 + i % 2;
};

template <bool kToPlanes>
void FilterVertically(std::uint8_t* between, std::ptrdiff_t planeBytes, const VerticalJob& job) {
    WithFilter(job.taps, [&](auto filter) {
        const auto lines = filter.Keep([&](std::ptrdiff_t tap) { return job.lines[tap]; });
        const auto weights =
            filter.Keep([&](std::ptrdiff_t tap) { return AllWords(job.weights[tap * job.weightsStep]); });
        const auto sums = [&](std::ptrdiff_t x, std::ptrdiff_t pixels) {
            return filter.Sums([&](std::ptrdiff_t tap) {
                Words pixelsOfTap = {};
                std::memcpy(&pixelsOfTap, lines(tap) + 4 * x, 4 * pixels);
                return WeightedPixels{pixelsOfTap, weights(tap)};
            });
        };
        const std::span ahead(job.lines + job.taps, job.coming);
        if constexpr (kToPlanes) {
            ForEachStep<2 * kLanes>(job.pixels, ahead, [&](std::ptrdiff_t x, std::ptrdiff_t count) {
                const ChannelPairs first = sums(x, std::min(count, kLanes));
                const ChannelPairs second = count > kLanes ? sums(x + kLanes, count - kLanes) : ChannelPairs{};
                WritePlanes(between + x, planeBytes, first, second);
            });
        } else {
            ForEachStep<kLanes>(job.pixels, ahead, [&](std::ptrdiff_t x, std::ptrdiff_t count) {
                const Words vector = sums(x, count).Pixels();
                std::memcpy(between + 4 * x, &vector, 4 * count);
            });
        }
    });
}

template <typename Filter>
void FilterBgraHorizontally(const std::uint8_t* between, const HorizontalJob& job, Filter filter) {
    ForEachStep<kLanes>(job.pixels, {}, [&](std::ptrdiff_t x, std::ptrdiff_t count) {
        const SignedLanes indices = As<SignedLanes>(Load(job.starts + x)) - job.starts[x];
        const ChannelPairs sums = filter.Sums([&](std::ptrdiff_t tap) {
            // Two taps use one address, so that LoadNearby reads the same vectors for both.
            const std::uint8_t* src = between + 4 * (job.starts[x] + (tap & ~1));
            const SignedLanes lanes = indices + static_cast<int>(tap & 1);
            return WeightedPixels{filter.kTapsAreNearby ? LoadNearby(src, lanes) : LoadIndexed(src, lanes),
                                  WeightsOfLanes(job.weights + tap * job.weightsStep + x)};
        });
        const Words vector = sums.Pixels();
        std::memcpy(job.dst + 4 * x, &vector, 4 * count);
    });
}

// Each 16 bytes of a vector give the words of kOffsetPixels scaled pixels of a channel, looked up in 16 bytes of its
// plane from the start of the first of them. Seven pixels on, the start is at most 7 further for two taps, 11 for three
// and 14 for four; up to three taps thus lie within those 16 bytes, and of four the second pair is looked up in the 16
// bytes two pixels on.
template <std::ptrdiff_t kTaps>
void FilterPlanesHorizontally(const std::uint8_t* planes, std::ptrdiff_t planeBytes, const HorizontalJob& job,
                              ShortFilter<kTaps> filter) {
    static_assert(kOffsetPixels == 8);
    constexpr std::ptrdiff_t kTapsPerWindow = kTaps < 4 ? kTaps : 2;
    constexpr std::ptrdiff_t kWindows = (kTaps + kTapsPerWindow - 1) / kTapsPerWindow;
    const std::array channelPlanes = {planes, planes + planeBytes, planes + 2 * planeBytes, planes + 3 * planeBytes};
    ForEachStep<2 * kLanes>(job.pixels, {}, [&](std::ptrdiff_t x, std::ptrdiff_t count) {
        // Each word picks its byte into its upper half, which is what the filter multiplies, and clears the lower.
        const Words picks = Load(job.offsets + x) << 8 | 0x80;
        std::array<std::array<Bytes, kWindows>, 4> windows;
#pragma GCC unroll 4
        for (int channel = 0; channel < 4; ++channel) {
#pragma GCC unroll 2
            for (std::ptrdiff_t window = 0; window < kWindows; ++window) {
                windows[channel][window] = LoadPieces([&](int piece) {
                    return channelPlanes[channel] + job.starts[x + piece * kOffsetPixels] + window * kTapsPerWindow;
                });
            }
        }
        std::array<Words, 4> sums;
        sums.fill(filter.Rounding());
#pragma GCC unroll 4
        for (std::ptrdiff_t tap = 0; tap < kTaps; ++tap) {
            const Words weights = Load(job.weights + tap * job.weightsStep + x);
            const auto control = As<Bytes>(picks + static_cast<std::uint16_t>(tap % kTapsPerWindow << 8));
#pragma GCC unroll 4
            for (int channel = 0; channel < 4; ++channel) {
                const Bytes values = ShuffleLocally(windows[channel][tap / kTapsPerWindow], control);
                sums[channel] += filter.Share(As<Words>(values), weights);
            }
        }
        constexpr int kBits = ShortFilter<kTaps>::kFractionBits;
        const Words blueGreen = sums[0] >> kBits | sums[1] >> kBits << 8;
        const Words redAlpha = sums[2] >> kBits | sums[3] >> kBits << 8;
        const Words low = ZipLocally<0>(blueGreen, redAlpha);
        const Words high = ZipLocally<1>(blueGreen, redAlpha);
        using Halves [[gnu::vector_size(kVectorBytes)]] = std::uint64_t;
        const auto first = As<Words>(Shuffle<kTakingTurns<0>>(As<Halves>(low), As<Halves>(high)));
        const auto second = As<Words>(Shuffle<kTakingTurns<1>>(As<Halves>(low), As<Halves>(high)));
        std::uint8_t* dst = job.dst + 4 * x;
        if (count == 2 * kLanes) {
            Store(dst, first);
            Store(dst + kVectorBytes, second);
        } else {
            const std::array pixels = {first, second};
            std::memcpy(dst, pixels.data(), 4 * count);
        }
    });
}

template <typename Filter>
void FilterHorizontally(const std::uint8_t* between, std::ptrdiff_t planeBytes, const HorizontalJob& job,
                        Filter filter) {
    if constexpr (kPlanar<Filter>) {
        FilterPlanesHorizontally(between, planeBytes, job, filter);
    } else {
        FilterBgraHorizontally(between, job, filter);
    }
}

[[gnu::flatten]] inline void ScaleLine(std::uint8_t* between, const VerticalJob& vertical,
                                       const HorizontalJob& horizontal) {
    const VerticalJob verticalJob = vertical;
    const HorizontalJob horizontalJob = horizontal;
    const std::ptrdiff_t planeBytes = BetweenPartBytes(verticalJob.pixels, horizontalJob.taps);
    WithFilter(horizontalJob.taps, [&](auto filter) {
        FilterVertically<kPlanar<decltype(filter)>>(between, planeBytes, verticalJob);
        FilterHorizontally(between, planeBytes, horizontalJob, filter);
    });
}

}  // namespace zelimg::ZEL_VECTOR_SET
