/*
 * Spreads the requests and steps of a region over its channels, which exist from Connect to
 * Disconnect. For a block to be heard, MixLanguageSound reads a portion, offers it to the capture
 * callback and then mixes it; the skipping methods move the same positions on without mixing. With
 * no channels the requests succeed and the steps do nothing.
 */
#include "server/sound/region_sound.h"

#include <algorithm>
#include <utility>

#include "framework/result.h"
#include "server/sound/sound_timeline.h"

namespace zeltv {

void CRegionSound::Connect(const CSoundFormat& format) {
    m_pFormat = &format;
    m_SoundChannels.assign(format.LanguageCount(), CRegionSoundChannel(format));
}

std::vector<CRegionSoundChannel> CRegionSound::Disconnect() {
    m_pFormat = nullptr;
    // The member is left empty, so from here on Channel answers null for every index.
    return std::exchange(m_SoundChannels, {});
}

CRegionSoundChannel* CRegionSound::Channel(LONG index) {
    return index >= 0 && index < ChannelCount() ? &m_SoundChannels[index] : nullptr;
}

const CRegionSoundChannel* CRegionSound::Channel(LONG index) const {
    return index >= 0 && index < ChannelCount() ? &m_SoundChannels[index] : nullptr;
}

template <class... Arguments>
HRESULT CRegionSound::ForAllChannels(HRESULT (CRegionSoundChannel::*request)(Arguments...), Arguments... arguments) {
    for (CRegionSoundChannel& channel : m_SoundChannels) {
        // The first refusal ends the loop; channels before it keep the change.
        ZEL_RETURN_IF_NOT_OK((channel.*request)(arguments...));
    }
    return S_OK;
}

HRESULT CRegionSound::SetMuteAll(int k, LONG mute) {
    return ForAllChannels(&CRegionSoundChannel::SetMute, k, mute);
}

HRESULT CRegionSound::SetVolumeAll(int k, double volume) {
    return ForAllChannels(&CRegionSoundChannel::SetVolume, k, volume);
}

HRESULT CRegionSound::AproximateVolumeAll(int k, LONG shotNumber, double volume, double duration,
                                          CSoundTransitionType type) {
    return ForAllChannels(&CRegionSoundChannel::AproximateVolume, k, shotNumber, volume, duration, type);
}

bool CRegionSound::IsSoundReady(ULONG bytes, bool playing) {
    m_bSoundStarved = false;
    if (playing && m_pFormat != nullptr) {
        // The bytes are in the target's layout: 7680 bytes at 4 bytes per frame ask for 1920
        // frames. A region that is not playing is ready whatever its rings hold, and its starved
        // mark is cleared.
        const int64_t frames = int64_t{bytes} / m_pFormat->Params().m_SampleSize;
        m_bSoundStarved =
            !std::ranges::all_of(m_SoundChannels, [&](const auto& channel) { return channel.IsReady(frames); });
    }
    return !m_bSoundStarved;
}

void CRegionSound::Rebase(int64_t localShot) {
    for (CRegionSoundChannel& channel : m_SoundChannels) {
        // The format is read inside the loop because it is null after Disconnect, when there are
        // no channels to visit.
        channel.SetReadPosition(ShotSoundPosition(m_pFormat->Params(), localShot));
    }
}

void CRegionSound::ResetLevels() {
    for (CRegionSoundChannel& channel : m_SoundChannels) {
        channel.ResetLevels();
    }
}

void CRegionSound::MixLanguageSound(LONG index, const SoundView& block, BYTE* scratch, uint64_t globalShot,
                                    const RegionMixState& state) {
    if (Channel(index) == nullptr) {
        return;
    }
    const SoundPortion portion = Channel(index)->ReadPortion({scratch, block.frames, block.layout}, globalShot);
    // The capture gets the samples as they were read, before mute and volume. Without data the
    // scratch buffer holds nothing meaningful, so the callback is not called.
    if (portion.dataRead && state.capture != nullptr) {
        state.capture->AddSound(index, scratch, static_cast<LONG>(portion.sound.Bytes()));
    }
    // The callback may have come back into the region and taken its channels away.
    if (CRegionSoundChannel* channel = Channel(index)) {
        channel->Mix(portion, block, state.inputs, state.secondaryVolume);
    }
}

void CRegionSound::SkipLanguageSound(LONG index, int64_t frames) {
    // The read position and the ramps still advance, so the language is at the right place when it
    // is heard again.
    if (CRegionSoundChannel* channel = Channel(index)) {
        channel->Skip(frames);
    }
}

void CRegionSound::SkipSound(int64_t frames) {
    for (CRegionSoundChannel& channel : m_SoundChannels) {
        channel.Skip(frames);
    }
}

}  // namespace zeltv
