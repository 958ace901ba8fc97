#pragma once

#include "client/forwarder.h"
#include "client/region/callback_objects.h"

namespace zeltv {

// A client region's sound. It goes to the server region by calls, made without a lock, and what the server accepts is
// repeated to the callback objects. Language 0 is the language of the plain interface.
class CClientSound : public virtual CForwarder, public IZelTitleRegionSound, public IZelTitleRegionSoundLngM {
public:
    STDMETHODIMP SetSoundShot(LONG shot) override { return SetSoundShot(0, shot); }
    STDMETHODIMP AddSound(ULONG cb, BYTE* samples, ULONG* added, LONG timeout) override {
        return AddSound(0, cb, samples, added, timeout);
    }
    STDMETHODIMP AddSilence(ULONG cb) override { return AddSilence(0, cb); }
    STDMETHODIMP GetSoundFreeSpace(ULONG* cb) override { return GetSoundFreeSpace(0, cb); }

    STDMETHODIMP SetSoundShot(LONG index, LONG shot) override;
    STDMETHODIMP AddSound(LONG index, ULONG cb, BYTE* samples, ULONG* added, LONG timeout) override;
    STDMETHODIMP AddSilence(LONG index, ULONG cb) override;
    STDMETHODIMP GetSoundFreeSpace(LONG index, ULONG* cb) override;

    STDMETHODIMP CreateSoundFifo(LONG shots) override { return Forward(&Sound::CreateSoundFifo, shots); }
    STDMETHODIMP SetMute(LONG mute) override { return Forward(&Sound::SetMute, mute); }
    STDMETHODIMP GetMute(LONG* mute) override { return mute == nullptr ? E_POINTER : Forward(&Sound::GetMute, mute); }
    STDMETHODIMP SetVolume(double volume) override { return Forward(&Sound::SetVolume, volume); }
    STDMETHODIMP GetVolume(double* volume) override {
        return volume == nullptr ? E_POINTER : Forward(&Sound::GetVolume, volume);
    }
    STDMETHODIMP AproximateVolume(LONG shot, double volume, double seconds, CSoundTransitionType type) override {
        return Forward(&Sound::AproximateVolume, shot, volume, seconds, type);
    }

    STDMETHODIMP CreateSoundFifo(LONG index, LONG shots) override {
        return Forward(&SoundLng::CreateSoundFifo, index, shots);
    }
    STDMETHODIMP SetMute(LONG index, LONG mute) override { return Forward(&SoundLng::SetMute, index, mute); }
    STDMETHODIMP GetMute(LONG index, LONG* mute) override {
        return mute == nullptr ? E_POINTER : Forward(&SoundLng::GetMute, index, mute);
    }
    STDMETHODIMP SetVolume(LONG index, double volume) override { return Forward(&SoundLng::SetVolume, index, volume); }
    STDMETHODIMP GetVolume(LONG index, double* volume) override {
        return volume == nullptr ? E_POINTER : Forward(&SoundLng::GetVolume, index, volume);
    }
    STDMETHODIMP AproximateVolume(LONG index, LONG shot, double volume, double seconds,
                                  CSoundTransitionType type) override {
        return Forward(&SoundLng::AproximateVolume, index, shot, volume, seconds, type);
    }
    STDMETHODIMP GetLngsCount(LONG* count) override {
        return count == nullptr ? E_POINTER : ForwardLngsCount<SoundLng>(count);
    }
    STDMETHODIMP GetLngName(LONG index, BSTR* name) override {
        return name == nullptr ? E_POINTER : ForwardLngName<SoundLng>(index, name);
    }
    STDMETHODIMP EnableMChannelMode(LONG index) override { return Forward(&SoundLng::EnableMChannelMode, index); }

protected:
    virtual CCallbackObjects& Callbacks() = 0;

private:
    using Sound = IZelTitleServerRegionSound;
    using SoundLng = IZelTitleServerRegionSoundLng;

    // Language 0 goes through the plain interface, so that it works with a server region that has no other.
    template <class Plain, class Indexed, class... Arguments>
    HRESULT ForwardForLanguage(Plain plain, Indexed indexed, LONG index, Arguments... arguments) const {
        return index == 0 ? Forward(plain, arguments...) : Forward(indexed, index, arguments...);
    }
};

}  // namespace zeltv
