#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "framework/com_bstr.h"
#include "framework/ready_mutex.h"
#include "interfaces/title_interfaces.h"
#include "server/sound/sound_inputs.h"

namespace zeltv {

// True when every count and rate of the record can be computed with. CSoundFormat holds no other.
bool IsUsableSoundFormat(const CSoundTargetParamsM& params);

// A target's one sound format, its languages and its sound inputs. Changes and the inputs are guarded by the target's
// lock. Regions read the format and the languages without it, so these two also have a lock of their own, under which
// no other is taken.
class CSoundFormat {
public:
    CSoundTargetParamsM Params() const;
    // Refuses a record that is not usable.
    HRESULT SetParams(const CSoundTargetParamsM& params);

    // Shows at most two channels, which is what a client writes unless it asks for the multichannel mode.
    HRESULT GetSoundTargetParams(CSoundTargetParams* pParams) const;
    HRESULT GetSoundLngParams(LONG index, CSoundTargetParamsM* pParams) const;
    // All languages share one format, so a valid request answers E_NOTIMPL.
    HRESULT SetSoundLngParams(LONG index, const CSoundTargetParamsM* pParams) const;

    LONG LanguageCount() const;
    HRESULT GetLngName(LONG index, BSTR* pName) const;
    HRESULT AddLng(BSTR name);

    std::span<const SoundInput> Inputs() const { return m_SoundInputs; }
    const SoundInput* FindInput(LONG id) const;
    // Lists the inputs for the present channel count. May throw std::bad_alloc, and then changes nothing.
    void RebuildInputs();

private:
    HRESULT CheckLanguageRequest(LONG index, const void* pointer) const;

    mutable zel::ReadyMutex<> m_Lock;
    CSoundTargetParamsM m_SoundParams{
        .m_Valid = 0,
        .m_SampleRate = 44100,
        .m_SampleSize = 4,
        .m_Channels = 2,
        .m_Format = ZelTitleLngSoundFormat_Stereo,
        .m_Type = SoundSampeType_16bit,
        .m_FrameRate = 25.0,
    };
    std::vector<zel::ZelComBSTR> m_Languages;
    std::vector<SoundInput> m_SoundInputs;
};

}  // namespace zeltv
