#pragma once

#include <cstdint>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// The settings of the sound that the board supplies itself. The library applies them to nothing: it keeps them, and
// tells the board the volume of each global shot. The target's lock guards it.
class CBackgroundSound {
public:
    // Answers S_OK even without a place for the flag.
    HRESULT GetBGSoundSupport(LONG* pbValid) const;
    HRESULT SetBGSoundSupport(LONG bValid);
    HRESULT SetBGSoundMute(LONG bMute);
    HRESULT GetBGSoundMute(LONG* pbMute) const;
    // Any finite volume is taken: its range is the board's affair.
    HRESULT SetBGSoundVolume(double newVolume);
    HRESULT GetBGSoundVolume(double* pVolume, int64_t globalShot) const;
    // A positive shot number is a global shot; any other counts shots from now. The ramp starts from the end volume
    // of the previous one, not from the volume reached.
    HRESULT AproximateBGSoundVolume(LONG shotNumber, double newVolume, double timeDuration, CSoundTransitionType type,
                                    int64_t globalShot, double frameRate);
    HRESULT GetBGSoundShotVolumes(double* pCurrVolume, double* pNextVolume, int64_t globalShot) const;

private:
    double BGVolumeAt(int64_t shot) const;

    LONG m_bSupported = 0;
    bool m_bMute = false;
    double m_dVolume = 1.0;
    double m_dPrevVolume = 1.0;
    int64_t m_nStartShot = 0;
    int64_t m_nEndShot = 0;
};

}  // namespace zeltv
