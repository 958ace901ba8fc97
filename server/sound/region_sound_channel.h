#pragma once

#include <array>
#include <cstdint>

#include "server/sound/sound_format.h"
#include "server/sound/sound_ring.h"
#include "server/sound/volume_ramp.h"

namespace zeltv {

// One shot's sound of one channel, as the client wrote it.
struct SoundPortion {
    SoundView sound;
    int64_t streamPos;
    bool dataRead;  // False when the client wrote nothing for the shot; the samples then mean nothing.
};

// One language of one region: its ring, the volume and mute of its two mixing paths (k), and its levels. The region's
// lock guards it. Byte counts from and to the client are in the client's layout: stereo pairs, unless the target has
// fewer channels or the multichannel mode is on.
class CRegionSoundChannel {
public:
    explicit CRegionSoundChannel(const CSoundFormat& format) : m_pFormat(&format) {}

    // A ring is made in two steps, so that its memory can be fetched between them without the region's lock.
    HRESULT SizeSoundFifo(LONG timeInShots, ULONG* pSize) const;
    HRESULT AttachSoundFifo(RingMemory* pMemory);
    HRESULT SetSoundShot(LONG shotNumber);
    // Takes as much as fits. So that no frame waits for a long copy, it stops after a slice and answers S_FALSE: the
    // caller lets go of the lock and offers the rest.
    HRESULT AddSound(ULONG cb, const BYTE* buffer, ULONG* pAdded);
    HRESULT AddSilence(ULONG cb);
    HRESULT GetSoundFreeSpace(ULONG* pFreeSpace);
    HRESULT EnableMChannelMode();

    HRESULT SetMute(int k, LONG mute);
    HRESULT GetMute(int k, LONG* pMute) const;
    HRESULT SetVolume(int k, double volume);
    HRESULT GetVolume(int k, double* pVolume) const;
    // A positive shot number is a local shot; any other counts shots from the read position.
    HRESULT AproximateVolume(int k, LONG shotNumber, double volume, double duration, CSoundTransitionType type);

    // The peaks of the last portion before any volume, as heard through an input. S_FALSE for a silent input.
    HRESULT GetLevels(LONG maxLevels, LONG* pCount, LONG* pChannels, LONG* pShot, double* pLevels, LONG input) const;
    void ResetLevels();

    // A channel without a ring is never waited for.
    bool IsReady(int64_t frames) const;
    void SetReadPosition(int64_t frame) { m_Ring.SetReadPosition(frame); }
    // Takes the next portion into the scratch buffer and measures it. Mix completes the step.
    SoundPortion ReadPortion(const SoundView& scratch, uint64_t globalShot);
    void Mix(const SoundPortion& portion, const SoundView& block, const std::array<LONG, kSoundIndexCount>& inputs,
             double secondaryVolume);
    void Skip(int64_t frames);

private:
    struct Path {
        CSoundVolumeRamp ramp;
        LONG mute;
    };

    // Fits the ring to the target's format, which the board may replace at any time, and gives the format's layout.
    SoundLayout FollowFormat();
    LONG ClientFrameBytes(const SoundLayout& layout) const;
    HRESULT CountClientFrames(const SoundLayout& layout, ULONG cb, int64_t& frames) const;

    const CSoundFormat* m_pFormat;
    CSoundRing m_Ring;
    bool m_bMultiChannel = false;
    std::array<Path, kSoundIndexCount> m_Paths{Path{.ramp = {}, .mute = 0}, Path{.ramp = {}, .mute = 1}};
    uint64_t m_nLevelShot = 0;
    std::array<float, kMaxLevels> m_Levels{};
};

}  // namespace zeltv
