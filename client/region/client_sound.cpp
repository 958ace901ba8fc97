#include "client/region/client_sound.h"

namespace zeltv {

STDMETHODIMP CClientSound::SetSoundShot(LONG index, LONG shot) {
    ZEL_RETURN_IF_NOT_OK(ForwardForLanguage(&Sound::SetSoundShot, &SoundLng::SetSoundShot, index, shot));
    Callbacks().OnSoundShot(index, shot);
    return S_OK;
}

STDMETHODIMP CClientSound::AddSound(LONG index, ULONG cb, BYTE* samples, ULONG* added, LONG timeout) {
    if (added == nullptr) {
        return E_POINTER;
    }
    ZEL_RETURN_IF_NOT_OK(ForwardForLanguage(&Sound::AddSound, &SoundLng::AddSound, index, cb, samples, added, timeout));
    Callbacks().OnSound(index, *added, samples);
    return S_OK;
}

STDMETHODIMP CClientSound::AddSilence(LONG index, ULONG cb) {
    ZEL_RETURN_IF_NOT_OK(ForwardForLanguage(&Sound::AddSilence, &SoundLng::AddSilence, index, cb));
    Callbacks().OnSilence(index, cb);
    return S_OK;
}

STDMETHODIMP CClientSound::GetSoundFreeSpace(LONG index, ULONG* cb) {
    return cb == nullptr ? E_POINTER
                         : ForwardForLanguage(&Sound::GetSoundFreeSpace, &SoundLng::GetSoundFreeSpace, index, cb);
}

}  // namespace zeltv
