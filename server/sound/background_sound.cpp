/*
 * Keeps the mute, the support flag and one volume ramp, and works out the volume of a global shot
 * when asked. The ramp is a previous and a final volume with a start and an end shot; the setters
 * rewrite these four, and BGVolumeAt alone reads them. No step drives it: a question about any
 * shot is answered from the ramp as it stands.
 */
#include "server/sound/background_sound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/result.h"
#include "server/sound/sound_timeline.h"
#include "server/sound/volume_ramp.h"

namespace zeltv {
namespace {

// Without it 1.16 seconds at 25 shots per second would come to 28 shots.
constexpr double kRoundingSeconds = 0.00001;

}  // namespace

HRESULT CBackgroundSound::GetBGSoundSupport(LONG* pbValid) const {
    if (pbValid != nullptr) {
        *pbValid = m_bSupported;
    }
    return S_OK;
}

HRESULT CBackgroundSound::SetBGSoundSupport(LONG bValid) {
    m_bSupported = bValid;
    return S_OK;
}

HRESULT CBackgroundSound::SetBGSoundMute(LONG bMute) {
    m_bMute = bMute != 0;
    return S_OK;
}

HRESULT CBackgroundSound::GetBGSoundMute(LONG* pbMute) const {
    return zel::Answer(pbMute, m_bMute);
}

HRESULT CBackgroundSound::SetBGSoundVolume(double newVolume) {
    // An infinity or NaN would outlast this call, as the next ramp starts from the volume kept
    // here.
    if (!std::isfinite(newVolume)) {
        return E_INVALIDARG;
    }
    // Both ends must agree, because BGVolumeAt answers the previous volume for shots up to the
    // start, shot 0 included.
    m_dVolume = m_dPrevVolume = newVolume;
    m_nStartShot = m_nEndShot = 0;
    return S_OK;
}

// While muted this answers 0, not the volume that was set.
HRESULT CBackgroundSound::GetBGSoundVolume(double* pVolume, int64_t globalShot) const {
    return zel::Answer(pVolume, BGVolumeAt(globalShot));
}

HRESULT CBackgroundSound::AproximateBGSoundVolume(LONG shotNumber, double newVolume, double timeDuration,
                                                  CSoundTransitionType type, int64_t globalShot, double frameRate) {
    // The checks come before the first assignment, so a refused request leaves the running ramp as
    // it was.
    ZEL_RETURN_IF_NOT_OK(CheckDuration(timeDuration));
    if (!std::isfinite(newVolume)) {
        return E_INVALIDARG;
    }
    m_dPrevVolume = m_dVolume;
    m_dVolume = newVolume;
    // A start that has already passed is moved to now. At global shot 500, shot number 400 starts
    // at 500, and -10 starts at 510.
    m_nStartShot = shotNumber >= 1 ? std::max<int64_t>(shotNumber, globalShot) : globalShot - shotNumber;
    m_nEndShot = m_nStartShot;
    // A transition of an unknown type is a step.
    if (type == SoundTransitionType_Line || type == SoundTransitionType_Exp) {
        m_nEndShot += TruncateWithin((timeDuration + kRoundingSeconds) * frameRate, std::numeric_limits<LONG>::max());
    }
    return S_OK;
}

HRESULT CBackgroundSound::GetBGSoundShotVolumes(double* pCurrVolume, double* pNextVolume, int64_t globalShot) const {
    if (zel::AnyNull(pCurrVolume, pNextVolume)) {
        return E_POINTER;
    }
    *pCurrVolume = BGVolumeAt(globalShot);
    *pNextVolume = BGVolumeAt(globalShot + 1);
    return S_OK;
}

double CBackgroundSound::BGVolumeAt(int64_t shot) const {
    if (m_bMute) {
        return 0.0;
    }
    if (shot <= m_nStartShot) {
        return m_dPrevVolume;
    }
    if (shot >= m_nEndShot) {
        return m_dVolume;
    }
    const auto elapsed = static_cast<double>(shot - m_nStartShot);
    // From 0.0 to 1.0 over shots 100 to 104, shot 100 gives 0.0, shot 101 gives 0.25 and shot 104
    // gives 1.0. A step has equal ends, so the tests above settle it and the divisor is not zero
    // here.
    return m_dPrevVolume + elapsed * (m_dVolume - m_dPrevVolume) / static_cast<double>(m_nEndShot - m_nStartShot);
}

}  // namespace zeltv
