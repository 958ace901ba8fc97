#pragma once

#include <span>

#include "server/sound/sound_inputs.h"
#include "server/sound/sound_view.h"

// The loops that touch every sample. None of them allocates.
namespace zeltv {

// A gain that begins at `first` and changes by `step` from each sample frame to the next.
struct Gain {
    double first;
    double step = 0.0;
};

// Fills `to` with a client's frames of sourceFrameBytes each; channels that these lack are silent. Float samples are
// cleaned on the way, so that no client can poison the mix: what is not finite becomes 0, the rest stays within ±2.
void StoreSamples(const SoundView& to, const BYTE* source, LONG sourceFrameBytes);

// Adds `from` to `to`, which has the same length and layout. 16-bit sums saturate at ±32767; float sums have no limit.
void AddSamples(const SoundView& to, const SoundView& from, SoundRoute route, Gain gain);

// Writes the largest magnitude of each channel, with 1.0 for full scale. False, with nothing written, for opaque sound.
bool MeasurePeaks(const SoundView& sound, std::span<float, kMaxLevels> peaks);

}  // namespace zeltv
