/*
 * Keeps the target's format record, language names and input list, and answers requests about
 * them. Readers get a copy of the format made under the lock, so they never see a half-written
 * record. SetParams leaves the input list alone; RebuildInputs derives it again from the stored
 * channel count.
 */
#include "server/sound/sound_format.h"

#include <algorithm>
#include <cmath>

#include "framework/result.h"
#include "server/sound/sound_timeline.h"
#include "server/sound/sound_view.h"

namespace zeltv {

// Sizes, channels and the frame rate serve as divisors elsewhere, so zero is refused, as are NaN
// and infinite rates. Whether the sample size suits the type is not checked here.
bool IsUsableSoundFormat(const CSoundTargetParamsM& params) {
    return params.m_SampleRate > 0 && params.m_SampleSize > 0 && params.m_Channels > 0 &&
           params.m_Channels <= kMaxLevels && std::isfinite(params.m_FrameRate) && params.m_FrameRate > 0.0;
}

CSoundTargetParamsM CSoundFormat::Params() const {
    const std::lock_guard lock(m_Lock);
    return m_SoundParams;
}

HRESULT CSoundFormat::SetParams(const CSoundTargetParamsM& params) {
    if (!IsUsableSoundFormat(params)) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(m_Lock);
    m_SoundParams = params;
    return S_OK;
}

HRESULT CSoundFormat::GetSoundTargetParams(CSoundTargetParams* pParams) const {
    const CSoundTargetParamsM params = Params();
    // The size is scaled by way of the bytes per channel: six 16-bit channels take 12 bytes, so
    // two are shown as 12 / 6 * 2 = 4. Mono stays mono.
    const LONG channels = std::min<LONG>(params.m_Channels, 2);
    const CSoundTargetParams stereo{
        .m_Valid = params.m_Valid,
        .m_SampleRate = params.m_SampleRate,
        .m_SampleSize = params.m_SampleSize / params.m_Channels * channels,
        .m_Channels = channels,
        .m_Type = params.m_Type,
        .m_FrameRate = params.m_FrameRate,
    };
    return zel::Answer(pParams, stereo);
}

HRESULT CSoundFormat::GetSoundLngParams(LONG index, CSoundTargetParamsM* pParams) const {
    ZEL_RETURN_IF_NOT_OK(CheckLanguageRequest(index, pParams));
    *pParams = Params();
    return S_OK;
}

HRESULT CSoundFormat::SetSoundLngParams(LONG index, const CSoundTargetParamsM* pParams) const {
    ZEL_RETURN_IF_NOT_OK(CheckLanguageRequest(index, pParams));
    return E_NOTIMPL;
}

LONG CSoundFormat::LanguageCount() const {
    const std::lock_guard lock(m_Lock);
    return static_cast<LONG>(m_Languages.size());
}

HRESULT CSoundFormat::GetLngName(LONG index, BSTR* pName) const {
    // Languages are never removed, so the index stays good after its check.
    ZEL_RETURN_IF_NOT_OK(CheckLanguageRequest(index, pName));
    const std::lock_guard lock(m_Lock);
    return m_Languages[index].CopyTo(pName);
}

HRESULT CSoundFormat::AddLng(BSTR name) {
    return zel::Guarded([&] {
        // The name is copied before the lock is taken, so readers wait only while the list grows.
        zel::ZelComBSTR copy = zel::ZelComBSTR::CopyOf(name);
        const std::lock_guard lock(m_Lock);
        m_Languages.push_back(std::move(copy));
        return S_OK;
    });
}

// The pointer leads into the list and is good only until the next RebuildInputs.
const SoundInput* CSoundFormat::FindInput(LONG id) const {
    const auto found = std::ranges::find(m_SoundInputs, id, &SoundInput::id);
    return found != m_SoundInputs.end() ? &*found : nullptr;
}

void CSoundFormat::RebuildInputs() {
    m_SoundInputs = ListSoundInputs(Params().m_Channels);
}

HRESULT CSoundFormat::CheckLanguageRequest(LONG index, const void* pointer) const {
    if (pointer == nullptr) {
        return E_POINTER;
    }
    // LanguageCount takes the lock itself, so GetLngName calls this check before it locks.
    return index >= 0 && index < LanguageCount() ? S_OK : E_INVALIDARG;
}

}  // namespace zeltv
