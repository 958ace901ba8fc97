/*
 * Declares how a client feeds and controls a region's sound, in two sets of overloads: one without
 * a language, the other with a leading Index for it. The private templates take a channel method
 * with its arguments, for one index or for all channels. The object holds just its access to the
 * region and a reference to the sound format.
 */
#pragma once

#include "server/region/region_access.h"

namespace zeltv {

// A region's sound methods. They take the region's lock only, so feeding sound never waits for a frame. The plain
// methods feed and read the first language, but set the volume of all.
class CRegionSoundRequests : public IZelTitleServerRegionSound, public IZelTitleServerRegionSoundLng {
public:
    // The access is copied, but the format is kept by reference, so the format passed in must
    // outlive this object.
    CRegionSoundRequests(const CRegionAccess& access, const CSoundFormat& format)
        : m_Access(access), m_Format(format) {}

    STDMETHODIMP CreateSoundFifo(LONG TimeInShots) override;
    STDMETHODIMP SetSoundShot(LONG ShotNumber) override;
    STDMETHODIMP AddSound(ULONG cb, BYTE* Buff, ULONG* added_cb, LONG Timeout) override;
    STDMETHODIMP AddSilence(ULONG cb) override;
    STDMETHODIMP GetSoundFreeSpace(ULONG* pFreeSpace) override;
    STDMETHODIMP SetMute(LONG bMute) override;
    STDMETHODIMP GetMute(LONG* pbMute) override;
    STDMETHODIMP SetVolume(double newVolume) override;
    STDMETHODIMP GetVolume(double* pVolume) override;
    STDMETHODIMP AproximateVolume(LONG ShotNumber, double newVolume, double timeDuration,
                                  CSoundTransitionType approxType) override;

    // Each of these overloads has one argument more than its namesake above, which tells the two
    // apart: SetMute(1) is the plain one, SetMute(0, 1) takes Index 0.
    STDMETHODIMP CreateSoundFifo(LONG Index, LONG TimeInShots) override;
    STDMETHODIMP SetSoundShot(LONG Index, LONG ShotNumber) override;
    STDMETHODIMP AddSound(LONG Index, ULONG cb, BYTE* Buff, ULONG* added_cb, LONG Timeout) override;
    STDMETHODIMP AddSilence(LONG Index, ULONG cb) override;
    STDMETHODIMP GetSoundFreeSpace(LONG Index, ULONG* pFreeSpace) override;
    STDMETHODIMP SetMute(LONG Index, LONG bMute) override;
    STDMETHODIMP GetMute(LONG Index, LONG* pbMute) override;
    STDMETHODIMP SetVolume(LONG Index, double newVolume) override;
    STDMETHODIMP GetVolume(LONG Index, double* pVolume) override;
    STDMETHODIMP AproximateVolume(LONG Index, LONG ShotNumber, double newVolume, double timeDuration,
                                  CSoundTransitionType approxType) override;
    STDMETHODIMP GetLngsCount(LONG* pLngsCount) override;
    STDMETHODIMP GetLngName(LONG Index, BSTR* pName) override;
    STDMETHODIMP EnableMChannelMode(LONG Index) override;

private:
    // Arguments are taken by value, so an output has to be passed as a pointer: a variable handed
    // over directly would be copied and stay unchanged for the caller.
    template <class Method, class... Arguments>
    HRESULT OnChannel(LONG index, Method method, Arguments... arguments) const;
    template <class Method, class... Arguments>
    HRESULT OnAllChannels(Method method, Arguments... arguments) const;
    HRESULT AddWhatFits(LONG index, ULONG cb, const BYTE* buffer, ULONG* pAdded) const;

    CRegionAccess m_Access;
    const CSoundFormat& m_Format;
};

}  // namespace zeltv
