/*
 * Copies, mixes and measures blocks of samples, four at a time with SSE2 where it can and singly
 * for the rest. StoreSamples, AddSamples and MeasurePeaks choose the sample type from the layout
 * and hand over to templates. Opaque sound is only copied, neither mixed nor measured. The
 * single-sample code has to give the same results as the vector code, since both work on the same
 * block.
 */
#include "server/sound/sample_loops.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zeltv {
namespace {

// Sums are limited evenly to both sides, while peaks are divided by 32768, so that a sample of
// -32768 measures exactly 1.0.
constexpr float kInt16Limit = 32767.0F;
constexpr float kInt16FullScale = 32768.0F;
constexpr float kFloatInputLimit = 2.0F;
constexpr size_t kLanes = 4;

template <class Sample>
Sample* SamplesOf(const SoundView& sound) {
    return reinterpret_cast<Sample*>(sound.data);
}

__m128 LoadLanes(const float* samples) {
    return _mm_loadu_ps(samples);
}

__m128 LoadLanes(const int16_t* samples) {
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
    // Doubling each word puts the sample in the upper half of a 32-bit lane, and the arithmetic
    // shift brings it down with its sign: -2 becomes FFFEFFFE and then FFFFFFFE, which is -2
    // again.
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16));
}

void StoreLanes(float* samples, __m128 sums) {
    _mm_storeu_ps(samples, sums);
}

void StoreLanes(int16_t* samples, __m128 sums) {
    // Limited while still float, because a value beyond 32 bits converts to the lowest integer,
    // and a loud positive peak would turn negative.
    const __m128 limited = _mm_min_ps(_mm_max_ps(sums, _mm_set1_ps(-kInt16Limit)), _mm_set1_ps(kInt16Limit));
    // Cuts towards zero, as the cast in AddSample does.
    const __m128i whole = _mm_cvttps_epi32(limited);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(samples), _mm_packs_epi32(whole, whole));
}

void AddSample(float& sum, float sample, float gain) {
    sum += sample * gain;
}

void AddSample(int16_t& sum, int16_t sample, float gain) {
    const float exact = static_cast<float>(sample) * gain + static_cast<float>(sum);
    // The order of the arguments matters: a NaN fails both comparisons and comes out as -32767,
    // just as in StoreLanes.
    sum = static_cast<int16_t>(std::min(std::max(-kInt16Limit, exact), kInt16Limit));
}

template <class Sample>
void AddAsTheyAre(Sample* to, const Sample* from, size_t count, float gain) {
    const __m128 gains = _mm_set1_ps(gain);
    size_t i = 0;
    // Only full groups of four are loaded, so nothing past the end is touched: of 10 samples, 8 go
    // through vectors and 2 singly.
    for (; i + kLanes <= count; i += kLanes) {
        StoreLanes(to + i, LoadLanes(from + i) * gains + LoadLanes(to + i));
    }
    for (; i < count; ++i) {
        AddSample(to[i], from[i], gain);
    }
}

template <class Sample>
void AddSamplesOf(const SoundView& to, const SoundView& from, SoundRoute route, Gain gain) {
    const LONG channels = to.layout.channels;
    Sample* sums = SamplesOf<Sample>(to);
    const Sample* group = SamplesOf<Sample>(from) + route.first;
    // With a steady gain and a route as wide as the frame, the block is one long run, and the
    // frames need not be told apart.
    if (route.width == channels && gain.step == 0.0) {
        AddAsTheyAre(sums, group, to.Samples(), static_cast<float>(gain.first));
        return;
    }
    for (int64_t frame = 0; frame < to.frames; ++frame) {
        // Worked out afresh for each frame: the steps of a slow ramp are too small to add up in single precision.
        const auto frameGain = static_cast<float>(gain.first + static_cast<double>(frame) * gain.step);
        // A narrower group is repeated across the frame: a pair in a block of 6 channels is added
        // to channels 0-1, 2-3 and 4-5.
        for (LONG channel = 0; channel < channels; channel += route.width) {
            AddAsTheyAre(sums + frame * channels + channel, group + frame * channels, route.width, frameGain);
        }
    }
}

// Six vectors hold whole frames of 1, 2, 4, 6 or 8 channels, so that each lane keeps to one channel.
constexpr size_t kStripeVectors = 6;
constexpr size_t kStripeSamples = kStripeVectors * kLanes;

// The count must be a multiple of 24, or the last round would read past the end. Lane n of the
// result is the highest of samples n, n + 24, n + 48 and so on.
template <class Sample>
std::array<float, kStripeSamples> MeasureStripes(const Sample* samples, size_t count) {
    const __m128 signBits = _mm_set1_ps(-0.0F);
    __m128 highest[kStripeVectors]{};
    for (size_t i = 0; i < count; i += kStripeSamples) {
#pragma GCC unroll 6
        for (size_t v = 0; v < kStripeVectors; ++v) {
            // Clearing the sign bit gives the magnitude. The running maximum stands second because
            // _mm_max_ps answers its second operand for a NaN, which thus leaves it unchanged.
            highest[v] = _mm_max_ps(_mm_andnot_ps(signBits, LoadLanes(samples + i + v * kLanes)), highest[v]);
        }
    }
    std::array<float, kStripeSamples> lanes{};
    for (size_t v = 0; v < kStripeVectors; ++v) {
        _mm_storeu_ps(&lanes[v * kLanes], highest[v]);
    }
    return lanes;
}

// Raises the peaks and never resets them, so that successive calls can cover parts of one block.
// The samples must be whole frames of as many channels as there are peaks.
template <class Sample>
void RaisePeaks(const Sample* samples, size_t count, std::span<float> peaks, float scale) {
    for (size_t frame = 0; frame < count; frame += peaks.size()) {
        for (size_t channel = 0; channel < peaks.size(); ++channel) {
            peaks[channel] = std::max(peaks[channel], std::abs(static_cast<float>(samples[frame + channel])) * scale);
        }
    }
}

template <class Sample>
void MeasurePeaksOf(const SoundView& sound, std::span<float> peaks, float scale) {
    const Sample* samples = SamplesOf<Sample>(sound);
    size_t striped = 0;
    std::ranges::fill(peaks, 0.0F);
    // Lanes keep to one channel only if the channel count divides 24. In stereo, 2000 samples make
    // 83 stripes, or 1992 samples, and the last 8 are measured singly; with 16 channels all of
    // them are.
    if (kStripeSamples % peaks.size() == 0) {
        striped = sound.Samples() / kStripeSamples * kStripeSamples;
        RaisePeaks(MeasureStripes(samples, striped).data(), kStripeSamples, peaks, scale);
    }
    RaisePeaks(samples + striped, sound.Samples() - striped, peaks, scale);
}

}  // namespace

void StoreSamples(const SoundView& to, const BYTE* source, LONG sourceFrameBytes) {
    if (sourceFrameBytes == to.layout.frameBytes) {
        std::memcpy(to.data, source, to.Bytes());
    } else {
        // The client's narrower frame fills the first channels of each frame, and the others must
        // be silent. A source frame must not be wider than the target's.
        std::memset(to.data, 0, to.Bytes());
        for (int64_t frame = 0; frame < to.frames; ++frame) {
            std::memcpy(to.data + frame * to.layout.frameBytes, source + frame * sourceFrameBytes, sourceFrameBytes);
        }
    }
    if (to.layout.kind == SampleKind::Float) {
        for (float& sample : std::span(SamplesOf<float>(to), to.Samples())) {
            // A NaN would spoil every sum it enters, so it becomes silence, as does an infinity.
            sample = std::isfinite(sample) ? std::clamp(sample, -kFloatInputLimit, kFloatInputLimit) : 0.0F;
        }
    }
}

// The type is taken from the target block alone, so both blocks must have the same layout, and the
// source at least as many frames.
void AddSamples(const SoundView& to, const SoundView& from, SoundRoute route, Gain gain) {
    if (to.layout.kind == SampleKind::Int16) {
        AddSamplesOf<int16_t>(to, from, route, gain);
    } else if (to.layout.kind == SampleKind::Float) {
        AddSamplesOf<float>(to, from, route, gain);
    }
}

bool MeasurePeaks(const SoundView& sound, std::span<float, kMaxLevels> peaks) {
    // Peaks past the channel count are left alone; CLevelHistory keeps its older levels there.
    const std::span<float> used = peaks.first(sound.layout.channels);
    if (sound.layout.kind == SampleKind::Int16) {
        MeasurePeaksOf<int16_t>(sound, used, 1.0F / kInt16FullScale);
    } else if (sound.layout.kind == SampleKind::Float) {
        MeasurePeaksOf<float>(sound, used, 1.0F);
    }
    return sound.layout.kind != SampleKind::Opaque;
}

}  // namespace zeltv
