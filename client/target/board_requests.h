#pragma once

#include "client/forwarder.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// The client target's requests that concern the board itself: its watchdog, and the inputs behind region names with
// their levels and defaults. It keeps no state.
class CBoardRequests : public virtual CForwarder,
                       public IZelTitleTargetWatchDog,
                       public IZelTitleIOSettings,
                       public IZelTitleIOLevels,
                       public IZelTitleDefaults {
public:
    STDMETHODIMP SetWatchDogTimeout(LONG ms) override { return Forward(&WatchDog::SetWatchDogTimeout, ms); }
    STDMETHODIMP GetWatchDogStatus(ZelTitleTargetWatchDogState* status) override {
        return status == nullptr ? E_POINTER : Forward(&WatchDog::GetWatchDogStatus, status);
    }

    STDMETHODIMP GetNamedRegionCountExt(LONG* count) override {
        return Forward(&Settings::GetNamedRegionCountExt, count);
    }
    STDMETHODIMP GetNamedRegionsListExt(LONG maxCount, BSTR* names, LONG* count) override {
        return Forward(&Settings::GetNamedRegionsListExt, maxCount, names, count);
    }
    STDMETHODIMP GetRegionStatsExt(BSTR name, ULONG* options, ULONG* state) override {
        return Forward(&Settings::GetRegionStatsExt, name, options, state);
    }
    STDMETHODIMP SetGenlockRegion(BSTR name) override { return Forward(&Settings::SetGenlockRegion, name); }
    STDMETHODIMP GetGenlockRegion(BSTR* name) override { return Forward(&Settings::GetGenlockRegion, name); }

    STDMETHODIMP GetRegionVideoInputsCount(BSTR name, LONG* count) override {
        return Forward(&Settings::GetRegionVideoInputsCount, name, count);
    }
    STDMETHODIMP GetRegionVideoInputInfo(BSTR name, LONG index, BSTR* inputName, LONG* id) override {
        return Forward(&Settings::GetRegionVideoInputInfo, name, index, inputName, id);
    }
    STDMETHODIMP GetRegionVideoInputName(BSTR name, LONG id, BSTR* inputName) override {
        return Forward(&Settings::GetRegionVideoInputName, name, id, inputName);
    }
    STDMETHODIMP GetRegionVideoInput(BSTR name, LONG* id) override {
        return Forward(&Settings::GetRegionVideoInput, name, id);
    }
    STDMETHODIMP SetRegionVideoInput(BSTR name, LONG id, LONG atShot) override {
        return Forward(&Settings::SetRegionVideoInput, name, id, atShot);
    }
    STDMETHODIMP GetMaxSwitchVideoInputDelay(BSTR name, LONG fromId, LONG toId, LONG* ms) override {
        return Forward(&Settings::GetMaxSwitchVideoInputDelay, name, fromId, toId, ms);
    }

    STDMETHODIMP GetRegionSoundInputsCount(BSTR name, LONG* count) override {
        return Forward(&Settings::GetRegionSoundInputsCount, name, count);
    }
    STDMETHODIMP GetRegionSoundInputInfo(BSTR name, LONG index, BSTR* inputName, LONG* id, LONG* videoId) override {
        return Forward(&Settings::GetRegionSoundInputInfo, name, index, inputName, id, videoId);
    }
    STDMETHODIMP GetRegionSoundInputName(BSTR name, LONG id, BSTR* inputName) override {
        return Forward(&Settings::GetRegionSoundInputName, name, id, inputName);
    }
    STDMETHODIMP GetRegionSoundInput(BSTR name, LONG* id) override {
        return Forward(&Settings::GetRegionSoundInput, name, id);
    }
    STDMETHODIMP SetRegionSoundInput(BSTR name, LONG id, LONG atShot) override {
        return id < 0 ? E_INVALIDARG : Forward(&Settings::SetRegionSoundInput, name, id, atShot);
    }
    STDMETHODIMP GetMaxSwitchSoundInputDelay(BSTR name, LONG fromId, LONG toId, LONG* ms) override {
        return Forward(&Settings::GetMaxSwitchSoundInputDelay, name, fromId, toId, ms);
    }

    STDMETHODIMP GetRegionSoundInputLevel(BSTR name, LONG id, double* level, LONG* shot) override {
        return Forward(&IZelTitleServerIOLevels::GetRegionSoundInputLevel, name, id, level, shot);
    }
    // Serves IZelTitleDefaults too.
    STDMETHODIMP GetRegionSoundInputDefaultID(BSTR name, LONG* id) override {
        return Forward(&IZelTitleServerIOLevels::GetRegionSoundInputDefaultID, name, id);
    }
    STDMETHODIMP GetRegionVideoInputDefaultID(BSTR name, LONG* id) override {
        return Forward(&IZelTitleServerDefaults::GetRegionVideoInputDefaultID, name, id);
    }
    STDMETHODIMP GetRegionSoundDefaults(BSTR name, LONG* mute, double* volume) override {
        return Forward(&IZelTitleServerDefaults::GetRegionSoundDefaults, name, mute, volume);
    }

private:
    using WatchDog = IZelTitleServerTargetWatchDog;
    using Settings = IZelTitleServerIOSettings;
};

}  // namespace zeltv
