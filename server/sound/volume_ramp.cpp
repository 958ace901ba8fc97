#include "server/sound/volume_ramp.h"

#include <algorithm>
#include <cmath>

#include "server/sound/sample_loops.h"

namespace zeltv {
namespace {

constexpr double kMaxVolume = 10.0;
constexpr double kSilentVolume = 1e-10;
// It brings the faintest 16-bit sample to full scale. A gain that overflowed would turn even silence into NaN, and with
// it the sound of every other region.
constexpr double kMaxFactor = 32768.0;

}  // namespace

HRESULT CheckVolume(double volume) {
    return volume >= 0.0 && volume <= kMaxVolume ? S_OK : E_INVALIDARG;
}

HRESULT CheckDuration(double seconds) {
    return std::isfinite(seconds) && seconds >= 0.0 ? S_OK : E_INVALIDARG;
}

void CSoundVolumeRamp::SetVolume(double volume) {
    m_nBeginPos = m_nEndPos = kNever;
    m_dVolume = m_dTargetVolume = m_dStartVolume = volume;
    m_dStep = 0.0;
}

void CSoundVolumeRamp::StartRamp(int64_t beginPos, int64_t endPos, double volume) {
    m_nBeginPos = beginPos;
    m_nEndPos = endPos;
    m_dStartVolume = m_dVolume;
    m_dTargetVolume = volume;
    m_dStep = (volume - m_dStartVolume) / static_cast<double>(endPos - beginPos);
}

void CSoundVolumeRamp::MoveTo(int64_t pos) {
    if (pos >= m_nEndPos) {
        SetVolume(m_dTargetVolume);
    } else if (pos > m_nBeginPos) {
        m_dVolume = VolumeOnLine(pos);
    }
}

void CSoundVolumeRamp::AddToBlock(const SoundView& block, const SoundView& portion, int64_t pos, SoundRoute route,
                                  double factor) const {
    factor = std::clamp(factor, -kMaxFactor, kMaxFactor);
    const auto add = [&](int64_t begin, int64_t end, double volume, double step) {
        if (begin < end && (step != 0.0 || volume >= kSilentVolume)) {
            AddSamples(block.Slice(begin, end), portion.Slice(begin, end), route, {factor * volume, factor * step});
        }
    };
    const int64_t rampBegin = std::clamp(m_nBeginPos, pos, pos + portion.frames) - pos;
    const int64_t rampEnd = std::clamp(m_nEndPos, pos, pos + portion.frames) - pos;
    add(0, rampBegin, m_dVolume, 0.0);
    if (rampBegin < rampEnd) {
        // The gain is read off the line, so it stays between the ramp's ends when the region jumps to another shot.
        add(rampBegin, rampEnd, VolumeOnLine(pos + rampBegin), m_dStep);
    }
    add(rampEnd, portion.frames, m_dTargetVolume, 0.0);
}

double CSoundVolumeRamp::VolumeOnLine(int64_t pos) const {
    return m_dStartVolume + static_cast<double>(pos - m_nBeginPos) * m_dStep;
}

}  // namespace zeltv
