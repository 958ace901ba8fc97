/*
 * Declares the part of a target that answers clients on sound. It refers to the target's lock,
 * formats, blocks, regions and clock, and owns just the background sound; a call is passed to the
 * part that keeps the state in question.
 */
#pragma once

#include <mutex>

#include "server/region/region_list.h"
#include "server/sound/background_sound.h"

namespace zeltv {

// The target's methods on its sound format, its languages and the background sound. What changes anything runs under
// the target's lock; the format can be read without it.
class CTargetSoundRequests : public IZelTitleServerSoundTarget,
                             public IZelTitleServerSoundTargetLngM,
                             public IZelTitleServerTargetBGSound {
public:
    // The arguments are kept by reference, so they must outlive this object. The target ensures
    // that by having TargetParts as an earlier base, which is built before this one and destroyed
    // after it.
    CTargetSoundRequests(std::recursive_mutex& lock, CSoundFormat& soundFormat, CSoundBlocks& blocks,
                         const CRegionList& regions, const CShotClock& clock, const CTargetFormat& videoFormat)
        : m_Lock(lock),
          m_SoundFormat(soundFormat),
          m_Blocks(blocks),
          m_Regions(regions),
          m_Clock(clock),
          m_VideoFormat(videoFormat) {}

    STDMETHODIMP GetSoundTargetParams(CSoundTargetParams* pSoundTargetParams) override;
    STDMETHODIMP SetSoundTargetParams(CSoundTargetParams* pSoundTargetParams, LONG SoundBufferShots) override;

    STDMETHODIMP GetLngsCount(LONG* pLngsCount) override;
    STDMETHODIMP GetLngName(LONG Index, BSTR* pName) override;
    // Refused with E_ACCESSDENIED while the target has regions.
    STDMETHODIMP AddLng(BSTR Name) override;
    STDMETHODIMP SetSoundTargetParamsM(CSoundTargetParamsM* pSoundTargetParamsM) override;
    STDMETHODIMP SetSoundLngParams(LONG Index, CSoundTargetParamsM* pSoundTargetParamsM) override;
    STDMETHODIMP GetSoundLngParams(LONG Index, CSoundTargetParamsM* pSoundTargetParamsM) override;

    STDMETHODIMP GetBGSoundSupport(LONG* pbValid) override;
    STDMETHODIMP SetBGSoundSupport(LONG bValid) override;
    STDMETHODIMP SetBGSoundMute(LONG bMute) override;
    STDMETHODIMP GetBGSoundMute(LONG* pbMute) override;
    STDMETHODIMP SetBGSoundVolume(double newVolume) override;
    STDMETHODIMP GetBGSoundVolume(double* pVolume) override;
    // The result depends on the clock's current shot and the video frame rate as well as on the
    // arguments.
    STDMETHODIMP AproximateBGSoundVolume(LONG ShotNumber, double newVolume, double timeDuration,
                                         CSoundTransitionType approxType) override;
    STDMETHODIMP GetBGSoundShotVolumes(double* pCurrVolume, double* pNextVolume) override;

private:
    // The target's own object lock. It is recursive, so a thread that already holds it can make
    // these calls.
    std::recursive_mutex& m_Lock;
    CSoundFormat& m_SoundFormat;
    CSoundBlocks& m_Blocks;
    // Asked only whether it is empty, for AddLng.
    const CRegionList& m_Regions;
    const CShotClock& m_Clock;
    const CTargetFormat& m_VideoFormat;
    CBackgroundSound m_BGSound;
};

}  // namespace zeltv
