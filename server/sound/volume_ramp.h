#pragma once

#include <windows.h>

#include <cstdint>
#include <limits>

#include "server/sound/sound_inputs.h"
#include "server/sound/sound_view.h"

namespace zeltv {

// S_OK for a finite volume from 0 to 10, else E_INVALIDARG.
HRESULT CheckVolume(double volume);
// S_OK for a finite duration that is not negative, else E_INVALIDARG.
HRESULT CheckDuration(double seconds);

// The volume of one mixing path: constant, or a straight line between two positions of the stream, which are counted
// in sample frames. The region's lock guards it.
class CSoundVolumeRamp {
public:
    double Volume() const { return m_dVolume; }
    // Ends any ramp.
    void SetVolume(double volume);
    // Replaces any ramp with one that leaves the volume reached so far at beginPos. endPos lies after beginPos.
    void StartRamp(int64_t beginPos, int64_t endPos, double volume);
    // Brings the volume to where the ramp has it at a position.
    void MoveTo(int64_t pos);

    // Adds the portion that begins at `pos` to the block, at this volume times `factor`.
    void AddToBlock(const SoundView& block, const SoundView& portion, int64_t pos, SoundRoute route,
                    double factor) const;

private:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    double VolumeOnLine(int64_t pos) const;

    int64_t m_nBeginPos = kNever;
    int64_t m_nEndPos = kNever;
    double m_dVolume = 1.0;
    double m_dTargetVolume = 1.0;
    double m_dStartVolume = 1.0;
    double m_dStep = 0.0;
};

}  // namespace zeltv
