#pragma once

#include <array>
#include <optional>

#include "server/names/name_regions.h"

namespace zeltv {

// What was set by name. It is applied to the name's regions at once and kept for those that join later. A value that a
// region refuses is not kept, though the regions before it have taken it. Guarded by the target's lock.
class CSavedValues {
public:
    using Regions = CNameRegions;

    CSavedValues(const Regions& regions, const CShotClock& clock, const CTargetFormat& format)
        : m_Regions(regions), m_Clock(clock), m_Format(format) {}

    // The shots are global ones, and k is the sound index.
    HRESULT SetAlfa(LONG alfa);
    HRESULT AnimateAlfa(LONG toAlfa, LONG fromShot, LONG toShot);
    HRESULT SetMute(int k, LONG mute);
    HRESULT SetVolume(int k, double volume);
    HRESULT AnimateVolume(int k, double toVolume, LONG fromShot, LONG toShot);
    HRESULT SetSoundInput(int k, LONG input, LONG atShot);

    void ApplySavedState(CRegion& region) const;
    // For a name without a source.
    void ShowInStats(int k, CNamedRegionStats& stats) const;

private:
    template <class Value>
    struct Animation {
        Value to;
        LONG startShot;
        LONG endShot;
    };

    struct SavedSound {
        std::optional<LONG> m_nMute;
        std::optional<double> m_dVolume;
        std::optional<Animation<double>> m_VolumeAnimation;
        SoundInputSwitch m_RequestedInput;
    };

    template <class Request>
    HRESULT AskEveryRegion(Request request) const;

    HRESULT Animate(CRegion& region, const Animation<LONG>& alfa) const;
    HRESULT Animate(CRegion& region, int k, const Animation<double>& volume) const;
    LONG LocalShotOf(const CRegion& region, LONG globalShot) const;

    const Regions& m_Regions;
    const CShotClock& m_Clock;
    const CTargetFormat& m_Format;
    std::optional<LONG> m_nAlfa;
    std::optional<Animation<LONG>> m_AlfaAnimation;
    std::array<SavedSound, kSoundIndexCount> m_Sound;
};

}  // namespace zeltv
