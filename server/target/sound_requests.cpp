/*
 * Passes the calls on sound to three parts: the format with its languages, the sound blocks, and
 * the background sound that this class owns. Target-wide parameters are set through the blocks,
 * those of a single language through the format. Background sound calls that depend on time are
 * also given the clock's current global shot.
 */
#include "server/target/sound_requests.h"

#include "framework/locked.h"

namespace zeltv {

STDMETHODIMP CTargetSoundRequests::GetSoundTargetParams(CSoundTargetParams* pSoundTargetParams) {
    return m_SoundFormat.GetSoundTargetParams(pSoundTargetParams);
}

STDMETHODIMP CTargetSoundRequests::SetSoundTargetParams(CSoundTargetParams* pSoundTargetParams, LONG SoundBufferShots) {
    // This goes through the blocks, not straight to the format, because the length of the buffer
    // in shots is set along with the parameters.
    return zel::Locked(m_Lock, [&] { return m_Blocks.SetSoundTargetParams(pSoundTargetParams, SoundBufferShots); });
}

STDMETHODIMP CTargetSoundRequests::GetLngsCount(LONG* pLngsCount) {
    return zel::Answer(pLngsCount, m_SoundFormat.LanguageCount());
}

STDMETHODIMP CTargetSoundRequests::GetLngName(LONG Index, BSTR* pName) {
    return m_SoundFormat.GetLngName(Index, pName);
}

STDMETHODIMP CTargetSoundRequests::AddLng(BSTR Name) {
    // Languages can be added only while the target has no regions. The check and the addition
    // share one hold of the lock, so that nothing else done under it can come in between.
    return zel::Locked(m_Lock, [&] { return m_Regions.IsEmpty() ? m_SoundFormat.AddLng(Name) : E_ACCESSDENIED; });
}

STDMETHODIMP CTargetSoundRequests::SetSoundTargetParamsM(CSoundTargetParamsM* pSoundTargetParamsM) {
    return zel::Locked(m_Lock, [&] { return m_Blocks.SetSoundTargetParamsM(pSoundTargetParamsM); });
}

STDMETHODIMP CTargetSoundRequests::SetSoundLngParams(LONG Index, CSoundTargetParamsM* pSoundTargetParamsM) {
    return m_SoundFormat.SetSoundLngParams(Index, pSoundTargetParamsM);
}

STDMETHODIMP CTargetSoundRequests::GetSoundLngParams(LONG Index, CSoundTargetParamsM* pSoundTargetParamsM) {
    return m_SoundFormat.GetSoundLngParams(Index, pSoundTargetParamsM);
}

STDMETHODIMP CTargetSoundRequests::GetBGSoundSupport(LONG* pbValid) {
    // m_BGSound is reached only under the target's lock, for reading as well as for changes, here
    // and in the methods below.
    return zel::Locked(m_Lock, [&] { return m_BGSound.GetBGSoundSupport(pbValid); });
}

STDMETHODIMP CTargetSoundRequests::SetBGSoundSupport(LONG bValid) {
    return zel::Locked(m_Lock, [&] { return m_BGSound.SetBGSoundSupport(bValid); });
}

STDMETHODIMP CTargetSoundRequests::SetBGSoundMute(LONG bMute) {
    return zel::Locked(m_Lock, [&] { return m_BGSound.SetBGSoundMute(bMute); });
}

STDMETHODIMP CTargetSoundRequests::GetBGSoundMute(LONG* pbMute) {
    return zel::Locked(m_Lock, [&] { return m_BGSound.GetBGSoundMute(pbMute); });
}

STDMETHODIMP CTargetSoundRequests::SetBGSoundVolume(double newVolume) {
    return zel::Locked(m_Lock, [&] { return m_BGSound.SetBGSoundVolume(newVolume); });
}

STDMETHODIMP CTargetSoundRequests::GetBGSoundVolume(double* pVolume) {
    // The volume may be in transition, so it is asked for as of the shot that the clock stands at.
    return zel::Locked(m_Lock, [&] { return m_BGSound.GetBGSoundVolume(pVolume, m_Clock.GlobalShot()); });
}

STDMETHODIMP CTargetSoundRequests::AproximateBGSoundVolume(LONG ShotNumber, double newVolume, double timeDuration,
                                                           CSoundTransitionType approxType) {
    return zel::Locked(m_Lock, [&] {
        // The duration is given as a time while the clock counts shots, hence the frame rate
        // beside the current shot.
        return m_BGSound.AproximateBGSoundVolume(ShotNumber, newVolume, timeDuration, approxType, m_Clock.GlobalShot(),
                                                 m_VideoFormat.FrameRate());
    });
}

STDMETHODIMP CTargetSoundRequests::GetBGSoundShotVolumes(double* pCurrVolume, double* pNextVolume) {
    return zel::Locked(m_Lock,
                       [&] { return m_BGSound.GetBGSoundShotVolumes(pCurrVolume, pNextVolume, m_Clock.GlobalShot()); });
}

}  // namespace zeltv
