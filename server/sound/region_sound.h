#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "server/sound/region_sound_channel.h"
#include "server/sound/sound_format.h"

namespace zeltv {

// What the mix needs to know of a region and of its name.
struct RegionMixState {
    bool playing;   // Active and running. The sound of any other region stands still.
    bool selected;  // The source of its name. The sound of any other region passes unheard.
    double secondaryVolume;
    std::array<LONG, kSoundIndexCount> inputs;
    IZelTitleRegionCaptureCallback* capture;
};

// The sound channels of one region, one for each language of its target. The region's lock guards it.
class CRegionSound {
public:
    // The format must live until Disconnect. May throw std::bad_alloc.
    void Connect(const CSoundFormat& format);
    // Gives up the channels, for the caller to free.
    std::vector<CRegionSoundChannel> Disconnect();

    LONG ChannelCount() const { return static_cast<LONG>(m_SoundChannels.size()); }
    // Null for an index out of range.
    CRegionSoundChannel* Channel(LONG index);
    const CRegionSoundChannel* Channel(LONG index) const;

    HRESULT SetMuteAll(int k, LONG mute);
    HRESULT SetVolumeAll(int k, double volume);
    HRESULT AproximateVolumeAll(int k, LONG shotNumber, double volume, double duration, CSoundTransitionType type);

    // Whether every language has been written that far beyond its read position. IsStarved keeps a refusal.
    bool IsSoundReady(ULONG bytes, bool playing);
    bool IsStarved() const { return m_bSoundStarved; }
    void Rebase(int64_t localShot);
    void ResetLevels();

    // The scratch buffer has the block's length and layout.
    void MixLanguageSound(LONG index, const SoundView& block, BYTE* scratch, uint64_t globalShot,
                          const RegionMixState& state);
    void SkipLanguageSound(LONG index, int64_t frames);
    // In every language.
    void SkipSound(int64_t frames);

private:
    template <class... Arguments>
    HRESULT ForAllChannels(HRESULT (CRegionSoundChannel::*request)(Arguments...), Arguments... arguments);

    const CSoundFormat* m_pFormat = nullptr;
    std::vector<CRegionSoundChannel> m_SoundChannels;
    bool m_bSoundStarved = false;
};

}  // namespace zeltv
