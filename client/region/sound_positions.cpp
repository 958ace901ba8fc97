#include "client/region/sound_positions.h"

#include <algorithm>

#include "framework/com_ptr.h"
#include "framework/result.h"

namespace zeltv {
namespace {

// It fits a signed count, for callback objects that keep one.
constexpr uint64_t kMaxSilencePiece = 0x7FFCEC00;

}  // namespace

void CSoundPositions::Create(LONG languages) noexcept {
    zel::Guarded([&] {
        for (LONG language = 0; language < languages; ++language) {
            m_SoundBytes.push_back(0);
            m_SoundShot.push_back(0);
        }
        return S_OK;
    });
}

void CSoundPositions::Restart(LONG language, LONG shot) {
    if (Has(language)) {
        m_SoundShot[language] = shot;
        m_SoundBytes[language] = 0;
    }
}

void CSoundPositions::Advance(LONG language, ULONG cb) {
    if (Has(language)) {
        m_SoundBytes[language] += cb;
    }
}

template <class Callback, class... Index>
HRESULT CSoundPositions::Replay(Callback& callback, LONG language, Index... index) const {
    ZEL_RETURN_IF_NOT_OK(callback.SetSoundShot(index..., m_SoundShot[language]));
    for (uint64_t missed = m_SoundBytes[language]; missed != 0;) {
        const uint64_t piece = std::min(missed, kMaxSilencePiece);
        ZEL_RETURN_IF_NOT_OK(callback.AddSilence(index..., static_cast<ULONG>(piece)));
        missed -= piece;
    }
    return S_OK;
}

HRESULT CSoundPositions::BringLevel(IUnknown* callback) const {
    zel::ZelComPtr<IZelTitleRegionSoundCallback> first;
    ZEL_RETURN_IF_NOT_OK(zel::Query(callback, first));
    if (Has(0)) {
        ZEL_RETURN_IF_NOT_OK(Replay(*first, 0));
    }
    if (const zel::ZelComPtr<IZelTitleRegionSoundCallbackLng> others(callback); others) {
        for (LONG language = 1; Has(language); ++language) {
            ZEL_RETURN_IF_NOT_OK(Replay(*others, language, language));
        }
    }
    return S_OK;
}

}  // namespace zeltv
