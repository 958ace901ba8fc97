/*
 * Builds one table of zeroed sound blocks per language when the board sets a format, then carries
 * shots through them. BeginShot picks and clears a block, MixRegion offers it to a region,
 * MeasureSoundLevels reads the mix and HandOver passes the tables to the board. The ShotSound from
 * BeginShot ties these steps together: block, length and layout come from it, not from the present
 * format.
 */
#include "server/sound/sound_blocks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "framework/result.h"
#include "server/sound/sound_timeline.h"

namespace zeltv {
namespace {

// Room beyond the truncated length of a shot. At 48000 samples and 29.97 shots a second a shot
// lasts 1601.6 frames, which truncates to 1601, while the rounded positions in BeginShot make
// shots of 1601 or 1602.
constexpr LONG kSpareFrames = 3;
constexpr LONG kMaxByteCount = std::numeric_limits<LONG>::max();

struct SpeakerLayout {
    LONG channels;
    CZelTitleLngSoundFormat format;
};

constexpr std::array kSpeakerLayouts{
    SpeakerLayout{1, ZelTitleLngSoundFormat_Mono},         SpeakerLayout{2, ZelTitleLngSoundFormat_Stereo},
    SpeakerLayout{4, ZelTitleLngSoundFormat_Surround},     SpeakerLayout{6, ZelTitleLngSoundFormat_5_1_Surround},
    SpeakerLayout{8, ZelTitleLngSoundFormat_7_1_Surround},
};

// Checks the board's record and adds the speaker layout of its channel count.
HRESULT CompleteFormat(const CSoundTargetParams& given, CSoundTargetParamsM& params) {
    if (given.m_Type != SoundSampeType_16bit && given.m_Type != SoundSampeType_Float) {
        return E_FAIL;
    }
    const auto speakers = std::ranges::find(kSpeakerLayouts, given.m_Channels, &SpeakerLayout::channels);
    if (speakers == kSpeakerLayouts.end()) {
        return E_INVALIDARG;
    }
    params = {given.m_Valid,    given.m_SampleRate, given.m_SampleSize, given.m_Channels,
              speakers->format, given.m_Type,       given.m_FrameRate};
    return IsUsableSoundFormat(params) && SoundLayout::Of(params).kind != SampleKind::Opaque ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT CSoundBlocks::SetSoundTargetParams(const CSoundTargetParams* pParams, LONG depth) {
    if (pParams == nullptr) {
        return E_POINTER;
    }
    // The board may hold addresses into existing tables, so they are not replaced. A call made
    // while there are no languages builds none, and another may follow.
    if (!m_Tables.empty()) {
        return E_ACCESSDENIED;
    }
    CSoundTargetParamsM params{};
    ZEL_RETURN_IF_NOT_OK(CompleteFormat(*pParams, params));
    const LONG languages = m_Format.LanguageCount();
    const int64_t shotFrames = TruncateWithin(params.m_SampleRate / params.m_FrameRate, kMaxByteCount);
    const int64_t shotBytes = (shotFrames + kSpareFrames) * params.m_SampleSize;
    if (depth < 0 || languages > kMaxLevels / params.m_Channels || shotBytes > kMaxByteCount) {
        return E_INVALIDARG;
    }
    // The format must be in place first, because BuildTables calls RebuildInputs, which reads the
    // channel count back from it.
    ZEL_RETURN_IF_NOT_OK(m_Format.SetParams(params));
    m_Levels.Reset(params.m_Channels * languages);
    BuildTables(languages, std::min(depth, kMaxSoundDepth), static_cast<LONG>(shotBytes));
    return S_OK;
}

HRESULT CSoundBlocks::SetSoundTargetParamsM(const CSoundTargetParamsM* pParams) {
    return pParams != nullptr ? m_Format.SetParams(*pParams) : E_POINTER;
}

void CSoundBlocks::BuildTables(LONG languages, LONG depth, LONG shotBytes) {
    std::vector<BYTE> scratch(shotBytes);
    std::vector<CShotSoundBlock*> addresses(languages);
    std::vector<Table> tables(languages);
    for (Table& table : tables) {
        table.buffers.assign(depth, scratch);
        for (std::vector<BYTE>& buffer : table.buffers) {
            // The record keeps the buffer's address. It survives the later move of the tables, but
            // would not survive a reallocation of the buffer.
            table.records.push_back({shotBytes, 0, buffer.data()});
        }
    }
    m_Format.RebuildInputs();

    // Nothing can fail from here on.
    m_Tables = std::move(tables);
    m_SoundBlocks = std::move(addresses);
    m_MixScratch = std::move(scratch);
    m_nSoundDepth = depth;
    m_nMaxShotBytes = m_nShotBytes = shotBytes;
}

ShotSound CSoundBlocks::BeginShot(uint64_t globalShot, LONG pending) {
    const CSoundTargetParamsM params = m_Format.Params();
    const bool hasBlock = pending >= 1 && pending <= m_nSoundDepth;
    // Lengths are differences of rounded starts, so they vary but add up: at 48000 and 29.97 the
    // first starts are 0, 1602, 3203 and 4805, which gives 1602, 1601 and 1602 frames.
    const int64_t frames = ShotSoundPosition(params, static_cast<int64_t>(globalShot + 1)) -
                           ShotSoundPosition(params, static_cast<int64_t>(globalShot));
    // A shot with a block is cut to whole frames that fit: 6416 bytes take 802 frames if the frame
    // size has grown from 4 bytes to 8. A shot without a block is not cut to that size, so
    // MixRegion can skip its real length.
    const LONG maxFrames = (hasBlock ? m_nMaxShotBytes : kMaxByteCount) / params.m_SampleSize;
    const LONG bytes = static_cast<LONG>(std::clamp<int64_t>(frames, 0, maxFrames)) * params.m_SampleSize;
    // With a depth of 2, a pending count of 3 yields -1, 2 yields block 1, and 1 yields block 0.
    const int block = hasBlock ? pending - 1 : -1;
    if (hasBlock) {
        m_nShotBytes = bytes;
        for (Table& table : m_Tables) {
            std::ranges::fill(table.buffers[block], BYTE{0});
            table.records[block] = {m_nMaxShotBytes, bytes, table.buffers[block].data()};
        }
    }
    return {globalShot, static_cast<ULONG>(bytes), block, SoundLayout::Of(params)};
}

int64_t CSoundBlocks::FramesOfShots(uint64_t globalShot, LONG shots) const {
    const CSoundTargetParamsM params = m_Format.Params();
    return ShotSoundPosition(params, static_cast<int64_t>(globalShot) + shots) -
           ShotSoundPosition(params, static_cast<int64_t>(globalShot));
}

void CSoundBlocks::MixRegion(const ShotSound& shot, CRegionSound& region, const RegionMixState& state) {
    if (!state.playing) {
        return;
    }
    for (LONG language = 0; language < TableCount(); ++language) {
        // A playing region that is not selected, or whose shot was dropped, is still told how many
        // frames to skip in each language. The scratch buffer is shared by all languages and
        // regions, so nothing in it may be relied on after the call.
        if (shot.block >= 0 && state.selected) {
            region.MixLanguageSound(language, BlockOf(language, shot), m_MixScratch.data(), shot.globalShot, state);
        } else {
            region.SkipLanguageSound(language, shot.Frames());
        }
    }
}

void CSoundBlocks::MeasureSoundLevels(const ShotSound& shot) {
    if (shot.block < 0) {
        return;
    }
    // Backwards, so that the first language ends up in front.
    for (LONG language = TableCount() - 1; language >= 0; --language) {
        m_Levels.Measure(shot.globalShot, BlockOf(language, shot));
    }
}

void CSoundBlocks::HandOver(LONG shots, IZelTitleRenderSoundHelper* pSound, IZelTitleRenderSoundHelperLng* pSoundLng) {
    const LONG blocks = std::min(shots, m_nSoundDepth);
    if (blocks <= 0 || m_Tables.empty()) {
        return;
    }
    // The language helper is handed this array itself, so the addresses are taken afresh from the
    // tables each time.
    std::ranges::transform(m_Tables, m_SoundBlocks.begin(), [](Table& table) { return table.records.data(); });
    if (pSoundLng != nullptr) {
        pSoundLng->PutSoundLng(TableCount(), blocks, m_SoundBlocks.data());
    } else if (pSound != nullptr) {
        pSound->PutSound(blocks, m_SoundBlocks.front());
    }
}

HRESULT CSoundBlocks::GetSoundLevels(LONG maxLevels, LONG* pCount, LONG* pChannels, LONG* pShot,
                                     double* pLevels) const {
    *pChannels = m_Format.Params().m_Channels;
    *pCount = m_Levels.CopyTo(maxLevels, pLevels);
    *pShot = static_cast<LONG>(m_Levels.Shot());
    return S_OK;
}

// The shot must have a block: -1 would index outside the buffers, so both callers test for it
// first.
SoundView CSoundBlocks::BlockOf(LONG language, const ShotSound& shot) {
    return {m_Tables[language].buffers[shot.block].data(), shot.Frames(), shot.layout};
}

}  // namespace zeltv
