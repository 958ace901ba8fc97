/*
 * Carries one language from the client's writes to the mix. Once a ring is attached, AddSound and
 * AddSilence advance its write position; for each block ReadPortion copies out the frames at the
 * read position, and Mix adds them to the output through the paths. Positions count frames of the
 * stream, and the volume ramps run on that same scale, so whatever consumes sound must move the
 * ramps too. ReadPortion leaves them behind, and Mix must follow with the same portion to bring
 * them up.
 */
#include "server/sound/region_sound_channel.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/result.h"
#include "server/sound/sample_loops.h"
#include "server/sound/sound_timeline.h"

namespace zeltv {
namespace {

// A ramp from now that is shorter than this is set at once, not run.
constexpr double kInstantSeconds = 1e-6;
// The most that one AddSound copies, but for one frame, measured in the target's layout.
constexpr int64_t kSliceBytes = 1 << 20;

HRESULT CheckSoundIndex(int k) {
    return k >= 0 && k < kSoundIndexCount ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT CRegionSoundChannel::SizeSoundFifo(LONG timeInShots, ULONG* pSize) const {
    if (m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    const CSoundTargetParamsM params = m_pFormat->Params();
    // The size is in the target's layout, not the client's: shots that hold 19200 frames of 4
    // bytes need 76800 bytes.
    const int64_t size = FramesInShots(params, timeInShots) * params.m_SampleSize;
    return size >= 1 && size <= std::numeric_limits<LONG>::max() ? zel::Answer(pSize, size) : E_INVALIDARG;
}

HRESULT CRegionSoundChannel::AttachSoundFifo(RingMemory* pMemory) {
    // Asked again although SizeSoundFifo asked it, since another caller may have attached a ring
    // while the memory was being fetched. After a refusal the memory is still the caller's.
    if (m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    m_Ring.SetMemory(std::move(*pMemory));
    return S_OK;
}

HRESULT CRegionSoundChannel::SetSoundShot(LONG shotNumber) {
    if (!m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    if (shotNumber < 0) {
        return E_INVALIDARG;
    }
    m_Ring.SetWritePosition(FramesInShots(m_pFormat->Params(), shotNumber));
    return S_OK;
}

HRESULT CRegionSoundChannel::AddSound(ULONG cb, const BYTE* buffer, ULONG* pAdded) {
    if (!m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    if (zel::AnyNull(buffer, pAdded)) {
        return E_POINTER;
    }
    *pAdded = 0;
    // The ring must follow the format before its free frames are counted, so that the limits below
    // and the copy use one layout.
    const SoundLayout layout = FollowFormat();
    int64_t frames = 0;
    ZEL_RETURN_IF_NOT_OK(CountClientFrames(layout, cb, frames));
    const int64_t fitting = std::min(frames, m_Ring.FreeFrames());
    // The added 1 lets the copy advance even if a frame were larger than a slice. With frames of 4
    // bytes a call takes at most 262145 of them.
    const int64_t taken = std::min(fitting, 1 + kSliceBytes / layout.frameBytes);
    return zel::Guarded([&] {
        m_Ring.Write(buffer, taken, ClientFrameBytes(layout));
        *pAdded = static_cast<ULONG>(taken * ClientFrameBytes(layout));
        // S_OK with fewer bytes added than offered means that the ring is full; S_FALSE means that
        // more would fit right now.
        return taken == fitting ? S_OK : S_FALSE;
    });
}

HRESULT CRegionSoundChannel::AddSilence(ULONG cb) {
    if (!m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    int64_t frames = 0;
    ZEL_RETURN_IF_NOT_OK(CountClientFrames(FollowFormat(), cb, frames));
    // Silence copies no samples: the write position just moves on, to kFarthestPosition at most.
    m_Ring.SetWritePosition(std::min(m_Ring.WritePosition() + frames, kFarthestPosition));
    return S_OK;
}

HRESULT CRegionSoundChannel::GetSoundFreeSpace(ULONG* pFreeSpace) {
    if (!m_Ring.HasMemory()) {
        return E_ACCESSDENIED;
    }
    const LONG frameBytes = ClientFrameBytes(FollowFormat());
    // Answered in the client's bytes. With 8 channels of 16 bits and stereo input, 1000 free
    // frames are 4000 bytes, though they take 16000 in the ring.
    return zel::Answer(pFreeSpace, m_Ring.FreeFrames() * frameBytes);
}

HRESULT CRegionSoundChannel::EnableMChannelMode() {
    m_bMultiChannel = true;
    return S_OK;
}

HRESULT CRegionSoundChannel::SetMute(int k, LONG mute) {
    ZEL_RETURN_IF_NOT_OK(CheckSoundIndex(k));
    m_Paths[k].mute = mute;
    return S_OK;
}

HRESULT CRegionSoundChannel::GetMute(int k, LONG* pMute) const {
    ZEL_RETURN_IF_NOT_OK(CheckSoundIndex(k));
    return zel::Answer(pMute, m_Paths[k].mute);
}

HRESULT CRegionSoundChannel::SetVolume(int k, double volume) {
    ZEL_RETURN_IF_NOT_OK(CheckSoundIndex(k));
    ZEL_RETURN_IF_NOT_OK(CheckVolume(volume));
    m_Paths[k].ramp.SetVolume(volume);
    return S_OK;
}

HRESULT CRegionSoundChannel::GetVolume(int k, double* pVolume) const {
    ZEL_RETURN_IF_NOT_OK(CheckSoundIndex(k));
    return zel::Answer(pVolume, m_Paths[k].ramp.Volume());
}

HRESULT CRegionSoundChannel::AproximateVolume(int k, LONG shotNumber, double volume, double duration,
                                              CSoundTransitionType type) {
    ZEL_RETURN_IF_NOT_OK(CheckSoundIndex(k));
    ZEL_RETURN_IF_NOT_OK(CheckVolume(volume));
    ZEL_RETURN_IF_NOT_OK(CheckDuration(duration));
    if (type != SoundTransitionType_Line && type != SoundTransitionType_Exp) {
        return E_INVALIDARG;
    }
    const CSoundTargetParamsM params = m_pFormat->Params();
    const int64_t now = m_Ring.ReadPosition();
    // Shots become stream frames here. With 1920 frames to a shot, shot number -2 begins 3840
    // frames after the read position.
    const int64_t begin =
        shotNumber > 0 ? ShotSoundPosition(params, shotNumber) : now + ShotSoundPosition(params, -int64_t{shotNumber});
    // At least one frame long, so that the ramp never has equal ends.
    const int64_t end = begin + std::max<int64_t>(1, TruncateWithin(params.m_SampleRate * duration, kFarthestPosition));
    if (end <= now || (shotNumber == 0 && duration < kInstantSeconds)) {
        m_Paths[k].ramp.SetVolume(volume);
    } else {
        // A late start is moved to now but the end stays, which makes the ramp steeper: one from
        // frame 0 to 9600 that is requested at 4800 gets the remaining 4800 frames.
        m_Paths[k].ramp.StartRamp(std::max(begin, now), end, volume);
    }
    return S_OK;
}

HRESULT CRegionSoundChannel::GetLevels(LONG maxLevels, LONG* pCount, LONG* pChannels, LONG* pShot, double* pLevels,
                                       LONG input) const {
    if (zel::AnyNull(pCount, pChannels, pShot, pLevels)) {
        return E_POINTER;
    }
    const LONG channels = m_pFormat->Params().m_Channels;
    *pCount = 0;
    *pChannels = channels;
    const std::optional<SoundRoute> route = RouteOfInput(input, channels);
    // A silent input still answers the channel count, with no levels.
    if (!route) {
        return S_FALSE;
    }
    const LONG count = std::clamp<LONG>(maxLevels, 0, channels);
    for (LONG channel = 0; channel < count; ++channel) {
        // The route turns a channel as heard into the channel whose peak was measured.
        pLevels[channel] = m_Levels[route->SourceOf(channel)];
    }
    *pCount = count;
    *pShot = static_cast<LONG>(m_nLevelShot);
    return S_OK;
}

void CRegionSoundChannel::ResetLevels() {
    m_Levels.fill(0.0F);
    m_nLevelShot = 0;
}

bool CRegionSoundChannel::IsReady(int64_t frames) const {
    // Written up to frame 5000 and read up to 3080, the ring is ready for 1920 frames and no more.
    return !m_Ring.HasMemory() || m_Ring.WritePosition() - m_Ring.ReadPosition() >= frames;
}

SoundPortion CRegionSoundChannel::ReadPortion(const SoundView& scratch, uint64_t globalShot) {
    const int64_t streamPos = m_Ring.ReadPosition();
    // A shot that was cut before the format changed cannot take what the ring holds now.
    const bool dataRead = FollowFormat() == scratch.layout && m_Ring.ReadPortion(scratch);
    // The position moves by a whole block whether or not there was data. A client that wrote too
    // late loses that shot, and the sound after it stays in step.
    m_Ring.SetReadPosition(streamPos + scratch.frames);
    // Without data an empty slice is measured, which sets the peaks to zero instead of taking them
    // from meaningless samples. The level shot moves on all the same.
    if (MeasurePeaks(dataRead ? scratch : scratch.Slice(0, 0), m_Levels)) {
        m_nLevelShot = globalShot;
    }
    return {scratch, streamPos, dataRead};
}

void CRegionSoundChannel::Mix(const SoundPortion& portion, const SoundView& block,
                              const std::array<LONG, kSoundIndexCount>& inputs, double secondaryVolume) {
    for (int k = 0; k < kSoundIndexCount; ++k) {
        Path& path = m_Paths[k];
        const std::optional<SoundRoute> route = RouteOfInput(inputs[k], block.layout.channels);
        // Each path adds to the same block with its own ramp and route; a path whose input has no
        // route adds nothing.
        if (portion.dataRead && path.mute == 0 && route) {
            path.ramp.AddToBlock(block, portion.sound, portion.streamPos, *route, secondaryVolume);
        }
        // A ramp runs on while its path is not heard.
        path.ramp.MoveTo(portion.streamPos + portion.sound.frames);
    }
}

void CRegionSoundChannel::Skip(int64_t frames) {
    m_Ring.SetReadPosition(m_Ring.ReadPosition() + frames);
    // Without this a ramp would stand still while its sound passes, and end late.
    for (Path& path : m_Paths) {
        path.ramp.MoveTo(m_Ring.ReadPosition());
    }
}

SoundLayout CRegionSoundChannel::FollowFormat() {
    const SoundLayout layout = SoundLayout::Of(m_pFormat->Params());
    m_Ring.SetLayout(layout);
    return layout;
}

LONG CRegionSoundChannel::ClientFrameBytes(const SoundLayout& layout) const {
    // Opaque frames cannot be split into channels, so they are counted whole. Otherwise 8 channels
    // of 16 bits make a frame of 16 bytes, of which the client supplies a pair, 16 / 8 * 2 = 4
    // bytes.
    const bool widened = !m_bMultiChannel && layout.channels > 2 && layout.kind != SampleKind::Opaque;
    return widened ? layout.frameBytes / layout.channels * 2 : layout.frameBytes;
}

HRESULT CRegionSoundChannel::CountClientFrames(const SoundLayout& layout, ULONG cb, int64_t& frames) const {
    const int64_t frameBytes = ClientFrameBytes(layout);
    frames = cb / frameBytes;
    // Widening can outgrow the range: 2,000,000,000 bytes of 4-byte pairs are 500,000,000 frames,
    // which at 16 bytes each would be 8,000,000,000, and are refused.
    const bool fits = frames * layout.frameBytes <= std::numeric_limits<ULONG>::max();
    // A broken frame is refused whole: 10 bytes do not pass as two frames of 4. Zero bytes pass as
    // zero frames.
    return fits && cb % frameBytes == 0 ? S_OK : E_INVALIDARG;
}

}  // namespace zeltv
