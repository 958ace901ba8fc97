/*
 * Sets alfa, volume, mute and sound input on the regions of a name, and replays them on a region
 * that joins later. A setter asks the regions first and stores the value only when all have
 * accepted it. Animations are stored in global shots and turned into local ones for each region as
 * they are applied, so one record serves regions that started at different times.
 */
#include "server/names/saved_values.h"

#include <algorithm>
#include <cmath>

#include "framework/result.h"

namespace zeltv {
namespace {

HRESULT SetRegionAlfa(CRegion& region, LONG alfa) {
    CRegionInfo request{};
    request.alfa = alfa;
    return region.SetParametersStrictly(ZelTRG_Alfa, request);
}

HRESULT SetRegionMute(CRegion& region, int k, LONG mute) {
    return region.WithSound([&](CRegionSound& sound) { return sound.SetMuteAll(k, mute); });
}

HRESULT SetRegionVolume(CRegion& region, int k, double volume) {
    return region.WithSound([&](CRegionSound& sound) { return sound.SetVolumeAll(k, volume); });
}

}  // namespace

template <class Request>
HRESULT CSavedValues::AskEveryRegion(Request request) const {
    // The region that joined last is asked first, and the first result other than S_OK ends the
    // walk. A name without regions gives S_OK, so its value is still saved.
    for (auto region = m_Regions.rbegin(); region != m_Regions.rend(); ++region) {
        ZEL_RETURN_IF_NOT_OK(request(**region));
    }
    return S_OK;
}

HRESULT CSavedValues::SetAlfa(LONG alfa) {
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) { return SetRegionAlfa(region, alfa); }));
    m_nAlfa = alfa;
    // Otherwise a region that joins later would be given the old animation on top of this value.
    m_AlfaAnimation.reset();
    return S_OK;
}

HRESULT CSavedValues::AnimateAlfa(LONG toAlfa, LONG fromShot, LONG toShot) {
    const Animation<LONG> animation{toAlfa, fromShot, toShot};
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) { return Animate(region, animation); }));
    // A range that runs backwards, such as 50 to 10, clears the saved animation, though the
    // regions have been asked with it. m_nAlfa stays, and a joining region gets it before the
    // animation.
    m_AlfaAnimation = fromShot <= toShot ? std::optional(animation) : std::nullopt;
    return S_OK;
}

HRESULT CSavedValues::SetMute(int k, LONG mute) {
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) { return SetRegionMute(region, k, mute); }));
    m_Sound[k].m_nMute = mute;
    return S_OK;
}

HRESULT CSavedValues::SetVolume(int k, double volume) {
    // Tested before the walk, so neither NaN nor infinity reaches a region or the saved state.
    if (!std::isfinite(volume)) {
        return E_INVALIDARG;
    }
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) { return SetRegionVolume(region, k, volume); }));
    m_Sound[k].m_dVolume = volume;
    m_Sound[k].m_VolumeAnimation.reset();
    return S_OK;
}

HRESULT CSavedValues::AnimateVolume(int k, double toVolume, LONG fromShot, LONG toShot) {
    if (!std::isfinite(toVolume)) {
        return E_INVALIDARG;
    }
    const Animation<double> animation{toVolume, fromShot, toShot};
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) { return Animate(region, k, animation); }));
    m_Sound[k].m_VolumeAnimation = fromShot <= toShot ? std::optional(animation) : std::nullopt;
    return S_OK;
}

HRESULT CSavedValues::SetSoundInput(int k, LONG input, LONG atShot) {
    const SoundInputSwitch requested{input, atShot};
    ZEL_RETURN_IF_NOT_OK(AskEveryRegion([&](CRegion& region) {
        if (region.Role().IsBoardSupplied()) {
            return E_INVALIDARG;
        }
        region.Naming().m_InputSwitches[k] = requested;
        return S_OK;
    }));
    m_Sound[k].m_RequestedInput = requested;
    return S_OK;
}

// The results are not looked at, so a refused value does not keep the later ones from being
// applied.
void CSavedValues::ApplySavedState(CRegion& region) const {
    if (m_nAlfa) {
        SetRegionAlfa(region, *m_nAlfa);
    }
    if (m_AlfaAnimation) {
        Animate(region, *m_AlfaAnimation);
    }
    for (int k = 0; k < kSoundIndexCount; ++k) {
        const SavedSound& saved = m_Sound[k];
        if (saved.m_dVolume) {
            SetRegionVolume(region, k, *saved.m_dVolume);
        }
        if (saved.m_nMute) {
            SetRegionMute(region, k, *saved.m_nMute);
        }
        if (saved.m_VolumeAnimation) {
            Animate(region, k, *saved.m_VolumeAnimation);
        }
        // Assigned without a test: when no input was requested by name, the region gets the
        // default switch.
        region.Naming().m_InputSwitches[k] = saved.m_RequestedInput;
    }
}

void CSavedValues::ShowInStats(int k, CNamedRegionStats& stats) const {
    stats.alfa = m_nAlfa.value_or(stats.alfa);
    stats.SoundVolume = m_Sound[k].m_dVolume.value_or(stats.SoundVolume);
    stats.SoundMute = m_Sound[k].m_nMute.value_or(stats.SoundMute);
}

HRESULT CSavedValues::Animate(CRegion& region, const Animation<LONG>& alfa) const {
    CRegionInfo request{};
    request.ToAlfa = alfa.to;
    request.FromAlfaShot = LocalShotOf(region, alfa.startShot);
    request.ToAlfaShot = LocalShotOf(region, alfa.endShot);
    return region.SetParametersStrictly(ZelTRG_ToAlfa, request);
}

HRESULT CSavedValues::Animate(CRegion& region, int k, const Animation<double>& volume) const {
    // Taken from the global shots, so a start that LocalShotOf raises to 0 does not shorten it:
    // 100 to 150 is 50 shots, or 2 seconds at 25 frames per second.
    const auto shots = std::max<LONG>(0, static_cast<LONG>(int64_t{volume.endShot} - volume.startShot));
    return region.WithSound([&](CRegionSound& sound) {
        return sound.AproximateVolumeAll(k, LocalShotOf(region, volume.startShot), volume.to,
                                         shots / m_Format.FrameRate(), SoundTransitionType_Line);
    });
}

// The difference wraps, as the 32-bit shot numbers do. A shot before the region's start becomes 0, which means now.
LONG CSavedValues::LocalShotOf(const CRegion& region, LONG globalShot) const {
    // With the clock at 1000 and the region at local shot 40, global shot 1010 becomes 50, while
    // 950 gives -10 and so 0.
    return std::max<LONG>(0, static_cast<LONG>(globalShot + region.Placement().LocalShot() - m_Clock.GlobalShot()));
}

}  // namespace zeltv
