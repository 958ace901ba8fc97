/*
 * Passes a client target's sound requests on to the server target. Questions about format and
 * languages go to the server's sound target interfaces, those about background sound to the one
 * behind the BGSound alias. Methods that return a value refuse a null pointer before the server is
 * asked, while the setters forward their arguments directly.
 */
#pragma once

#include "client/forwarder.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// The client target's requests about the sound format, the languages and the board's background sound. It keeps no
// state.
class CSoundRequests : public virtual CForwarder,
                       public IZelTitleSoundTarget,
                       public IZelTitleSoundTargetLng,
                       public IZelTitleSoundTargetLngM,
                       public IZelTitleTargetBGSound {
public:
    STDMETHODIMP GetSoundTargetParams(CSoundTargetParams* params) override {
        return params == nullptr ? E_POINTER : Forward(&IZelTitleServerSoundTarget::GetSoundTargetParams, params);
    }
    // Asks the LngM interface, whereas the count and the names of the languages come from the Lng
    // one.
    STDMETHODIMP GetSoundLngParams(LONG index, CSoundTargetParamsM* params) override {
        return params == nullptr ? E_POINTER
                                 : Forward(&IZelTitleServerSoundTargetLngM::GetSoundLngParams, index, params);
    }
    STDMETHODIMP GetLngsCount(LONG* count) override {
        // The count is 0 before the server is asked, so a caller who ignores a failure finds no
        // languages instead of a random number.
        ZEL_RETURN_IF_NOT_OK(zel::Answer(count, 0));
        return ForwardLngsCount<IZelTitleServerSoundTargetLng>(count);
    }
    // The template argument names the server interface to ask, and must be the one that
    // GetLngsCount uses for the indices to agree.
    STDMETHODIMP GetLngName(LONG index, BSTR* name) override {
        return name == nullptr ? E_POINTER : ForwardLngName<IZelTitleServerSoundTargetLng>(index, name);
    }

    STDMETHODIMP GetBGSoundSupport(LONG* supported) override {
        return supported == nullptr ? E_POINTER : Forward(&BGSound::GetBGSoundSupport, supported);
    }
    STDMETHODIMP SetBGSoundMute(LONG mute) override { return Forward(&BGSound::SetBGSoundMute, mute); }
    STDMETHODIMP GetBGSoundMute(LONG* mute) override {
        return mute == nullptr ? E_POINTER : Forward(&BGSound::GetBGSoundMute, mute);
    }
    STDMETHODIMP SetBGSoundVolume(double volume) override { return Forward(&BGSound::SetBGSoundVolume, volume); }
    STDMETHODIMP GetBGSoundVolume(double* volume) override {
        return volume == nullptr ? E_POINTER : Forward(&BGSound::GetBGSoundVolume, volume);
    }
    // Volume and seconds are both double, so swapping them would compile.
    STDMETHODIMP AproximateBGSoundVolume(LONG shot, double volume, double seconds, CSoundTransitionType type) override {
        return Forward(&BGSound::AproximateBGSoundVolume, shot, volume, seconds, type);
    }

private:
    using BGSound = IZelTitleServerTargetBGSound;
};

}  // namespace zeltv
