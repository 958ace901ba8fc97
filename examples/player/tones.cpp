/*
 * Generates sine tones and queues them in step with the region's shots. The constructor accepts
 * only 16-bit sound and creates one FIFO for each language; Feed then synthesises a range of shots
 * for every language. m_nNextShot remembers where the last range ended, so that a gap can be told
 * from a continuation.
 */
#include "examples/player/tones.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace example {
namespace {

constexpr double kLowestHz = 500;
constexpr double kAmplitude = 4096;  // 18 dB below full scale.

}  // namespace

CTones::CTones(IZelTitleSoundTarget& target, IZelTitleRegion& region, LONG queuedShots)
    : m_pSound(As<IZelTitleRegionSoundLng>(&region)) {
    Check(target.GetSoundTargetParams(&m_Format), "GetSoundTargetParams");
    if (m_Format.m_Valid == 0 || m_Format.m_Type != SoundSampeType_16bit) {
        throw std::runtime_error("The board has no 16-bit sound");
    }
    Check(m_pSound->GetLngsCount(&m_nLanguages), "GetLngsCount");
    for (LONG language = 0; language < m_nLanguages; ++language) {
        // A shot's worth to spare, since shots need not all have the same number of samples.
        Check(m_pSound->CreateSoundFifo(language, queuedShots + 1), "CreateSoundFifo");
    }
}

void CTones::Feed(LONG firstShot, LONG endShot) {
    // Rounding from shot 0 each time keeps errors from adding up. At 48000 Hz and 29.97 shots a
    // second, shots 1 and 2 start at samples 1602 and 3203.
    const auto startOf = [&](double shot) { return std::llround(shot * m_Format.m_SampleRate / m_Format.m_FrameRate); };
    for (LONG language = 0; language < m_nLanguages; ++language) {
        // Doubles with each language: 500, 1000, 2000 Hz.
        const double step = 2 * std::numbers::pi * std::ldexp(kLowestHz, language) / m_Format.m_SampleRate;
        std::vector<int16_t> samples;
        for (LONGLONG at = startOf(firstShot); at < startOf(endShot); ++at) {
            // The phase follows the absolute sample number, so the tone runs on without a click
            // between two calls.
            const auto sample = static_cast<int16_t>(kAmplitude * std::sin(step * static_cast<double>(at)));
            // Channels are interleaved, each with the same value.
            samples.insert(samples.end(), m_Format.m_Channels, sample);
        }
        const auto bytes = static_cast<ULONG>(samples.size() * sizeof(int16_t));
        ULONG added = 0;
        // Moves the write position only after a gap.
        if (firstShot != m_nNextShot) {
            Check(m_pSound->SetSoundShot(language, firstShot), "SetSoundShot");
        }
        Check(m_pSound->AddSound(language, bytes, reinterpret_cast<BYTE*>(samples.data()), &added, 0), "AddSound");
        // A full buffer is no failure to AddSound: it takes what fits.
        if (added != bytes) {
            throw std::runtime_error("AddSound took only part of the sound");
        }
    }
    // Updated after the loop, since every language must compare against the same old value.
    m_nNextShot = endShot;
}

}  // namespace example
