/*
 * Carries a client's sound requests to a region's sound, under the region's lock. Requests for one
 * channel go through OnChannel, which tests the pointers and finds the channel, while mute and
 * volume changes without an index go through OnAllChannels. The other forms without an index stand
 * for channel 0. Creating a ring and adding sound take the lock several times and let it go in
 * between, so the region may change from one step to the next.
 */
#include "server/region/region_sound_requests.h"

namespace zeltv {
namespace {

// A region's own requests address the primary of its two mixing paths.
constexpr int kPrimary = 0;

// Anything that is not a pointer counts as not null, so OnChannel can test a mixed list of
// arguments in one expression.
template <class Argument>
bool IsNullPointer([[maybe_unused]] Argument argument) {
    if constexpr (std::is_pointer_v<Argument>) {
        return argument == nullptr;
    }
    return false;
}

}  // namespace

template <class Method, class... Arguments>
HRESULT CRegionSoundRequests::OnChannel(LONG index, Method method, Arguments... arguments) const {
    return m_Access.UnderRegionLock([&](CRegion& region) {
        // Tested inside the callback, so a refusal by UnderRegionLock itself comes before
        // E_POINTER. The channel's method is never reached with a null pointer, and an index
        // without a channel gives E_INVALIDARG.
        if ((IsNullPointer(arguments) || ...)) {
            return E_POINTER;
        }
        return region.WithSound([&](CRegionSound& sound) {
            CRegionSoundChannel* channel = sound.Channel(index);
            return channel != nullptr ? (channel->*method)(arguments...) : E_INVALIDARG;
        });
    });
}

template <class Method, class... Arguments>
HRESULT CRegionSoundRequests::OnAllChannels(Method method, Arguments... arguments) const {
    return m_Access.UnderRegionLock([&](CRegion& region) {
        return region.WithSound([&](CRegionSound& sound) { return (sound.*method)(kPrimary, arguments...); });
    });
}

HRESULT CRegionSoundRequests::AddWhatFits(LONG index, ULONG cb, const BYTE* buffer, ULONG* pAdded) const {
    // A success other than S_OK means that a slice was taken and more is to be offered. Of 10000
    // bytes, if the first call takes 4096, done becomes 4096 and the next call offers 5904 from
    // there. Since *pAdded counts one slice at a time, done is added back at the end. OnChannel
    // has refused a null pAdded before it is read here.
    for (ULONG done = 0;; done += std::exchange(*pAdded, 0)) {
        const HRESULT result = OnChannel(index, &CRegionSoundChannel::AddSound, cb - done, buffer + done, pAdded);
        ZEL_RETURN_IF_FAILED(result);
        if (result == S_OK) {
            *pAdded += done;
            return S_OK;
        }
        // The lock is not fair: without a pause, a frame that waits for it would lose it to the next slice.
        Sleep(1);
    }
}

STDMETHODIMP CRegionSoundRequests::CreateSoundFifo(LONG TimeInShots) {
    return CreateSoundFifo(0, TimeInShots);
}

STDMETHODIMP CRegionSoundRequests::SetSoundShot(LONG ShotNumber) {
    return SetSoundShot(0, ShotNumber);
}

STDMETHODIMP CRegionSoundRequests::AddSound(ULONG cb, BYTE* Buff, ULONG* added_cb, LONG Timeout) {
    return AddSound(0, cb, Buff, added_cb, Timeout);
}

STDMETHODIMP CRegionSoundRequests::AddSilence(ULONG cb) {
    return AddSilence(0, cb);
}

STDMETHODIMP CRegionSoundRequests::GetSoundFreeSpace(ULONG* pFreeSpace) {
    return GetSoundFreeSpace(0, pFreeSpace);
}

// Without an index, this changes all channels, but GetMute then answers for channel 0 alone, so
// the two may disagree once a channel has been set by its index. Volume works the same way.
STDMETHODIMP CRegionSoundRequests::SetMute(LONG bMute) {
    return OnAllChannels(&CRegionSound::SetMuteAll, bMute);
}

STDMETHODIMP CRegionSoundRequests::GetMute(LONG* pbMute) {
    return GetMute(0, pbMute);
}

STDMETHODIMP CRegionSoundRequests::SetVolume(double newVolume) {
    return OnAllChannels(&CRegionSound::SetVolumeAll, newVolume);
}

STDMETHODIMP CRegionSoundRequests::GetVolume(double* pVolume) {
    return GetVolume(0, pVolume);
}

STDMETHODIMP CRegionSoundRequests::AproximateVolume(LONG ShotNumber, double newVolume, double timeDuration,
                                                    CSoundTransitionType approxType) {
    return OnAllChannels(&CRegionSound::AproximateVolumeAll, ShotNumber, newVolume, timeDuration, approxType);
}

STDMETHODIMP CRegionSoundRequests::CreateSoundFifo(LONG Index, LONG TimeInShots) {
    ULONG size = 0;
    // The size is worked out under the lock, the memory is allocated without it, and the ring is
    // attached under it again. The channel is looked up anew for the last step, which fails if the
    // region can no longer be reached by then.
    ZEL_RETURN_IF_NOT_OK(OnChannel(Index, &CRegionSoundChannel::SizeSoundFifo, TimeInShots, &size));
    // No lock is held here: making a large ring resident takes longer than a frame.
    RingMemory memory;
    ZEL_RETURN_IF_NOT_OK(AllocateRingMemory(size, memory));
    return OnChannel(Index, &CRegionSoundChannel::AttachSoundFifo, &memory);
}

STDMETHODIMP CRegionSoundRequests::SetSoundShot(LONG Index, LONG ShotNumber) {
    return OnChannel(Index, &CRegionSoundChannel::SetSoundShot, ShotNumber);
}

STDMETHODIMP CRegionSoundRequests::AddSound(LONG Index, ULONG cb, BYTE* Buff, ULONG* added_cb, LONG Timeout) {
    ZEL_RETURN_IF_NOT_OK(AddWhatFits(Index, cb, Buff, added_cb));
    // S_OK does not mean that everything fitted; the count tells. A null added_cb has already been
    // answered with E_POINTER.
    if (*added_cb == cb) {
        return S_OK;
    }
    // No lock is held here: only a frame can make room, and no client may keep it waiting.
    const ULONG first = std::exchange(*added_cb, 0);
    // The wait is slept in full and once, not cut short when room appears. Without a positive
    // Timeout, the second try follows at once.
    if (Timeout > 0) {
        Sleep(Timeout);
    }
    // Only the rest is offered. If 600 of 1000 bytes fitted at first and 300 more do now, the
    // caller gets S_OK with 900, and there is no third try.
    ZEL_RETURN_IF_NOT_OK(AddWhatFits(Index, cb - first, Buff + first, added_cb));
    *added_cb += first;
    return S_OK;
}

STDMETHODIMP CRegionSoundRequests::AddSilence(LONG Index, ULONG cb) {
    return OnChannel(Index, &CRegionSoundChannel::AddSilence, cb);
}

STDMETHODIMP CRegionSoundRequests::GetSoundFreeSpace(LONG Index, ULONG* pFreeSpace) {
    return OnChannel(Index, &CRegionSoundChannel::GetSoundFreeSpace, pFreeSpace);
}

STDMETHODIMP CRegionSoundRequests::SetMute(LONG Index, LONG bMute) {
    return OnChannel(Index, &CRegionSoundChannel::SetMute, kPrimary, bMute);
}

STDMETHODIMP CRegionSoundRequests::GetMute(LONG Index, LONG* pbMute) {
    return OnChannel(Index, &CRegionSoundChannel::GetMute, kPrimary, pbMute);
}

STDMETHODIMP CRegionSoundRequests::SetVolume(LONG Index, double newVolume) {
    return OnChannel(Index, &CRegionSoundChannel::SetVolume, kPrimary, newVolume);
}

STDMETHODIMP CRegionSoundRequests::GetVolume(LONG Index, double* pVolume) {
    return OnChannel(Index, &CRegionSoundChannel::GetVolume, kPrimary, pVolume);
}

STDMETHODIMP CRegionSoundRequests::AproximateVolume(LONG Index, LONG ShotNumber, double newVolume, double timeDuration,
                                                    CSoundTransitionType approxType) {
    return OnChannel(Index, &CRegionSoundChannel::AproximateVolume, kPrimary, ShotNumber, newVolume, timeDuration,
                     approxType);
}

STDMETHODIMP CRegionSoundRequests::GetLngsCount(LONG* pLngsCount) {
    // The answer comes from m_Format and not from the region, but going through UnderRegionLock
    // gives this request the same refusals as the others.
    return m_Access.UnderRegionLock(
        [&](CRegion& /*region*/) { return zel::Answer(pLngsCount, m_Format.LanguageCount()); });
}

STDMETHODIMP CRegionSoundRequests::GetLngName(LONG Index, BSTR* pName) {
    return m_Access.UnderRegionLock([&](CRegion& /*region*/) { return m_Format.GetLngName(Index, pName); });
}

// Alone among these methods, it takes a disconnected region for one without languages.
STDMETHODIMP CRegionSoundRequests::EnableMChannelMode(LONG Index) {
    const HRESULT result = OnChannel(Index, &CRegionSoundChannel::EnableMChannelMode);
    // A missing channel gives E_INVALIDARG as well, so the caller cannot tell the two cases apart.
    // Other results pass through unchanged.
    return result == E_ACCESSDENIED ? E_INVALIDARG : result;
}

}  // namespace zeltv
