#pragma once

#include <cstdint>
#include <vector>

#include "server/sound/level_history.h"
#include "server/sound/region_sound.h"
#include "server/sound/sound_format.h"

namespace zeltv {

// One shot on its way through the mix.
struct ShotSound {
    uint64_t globalShot;
    ULONG bytes;
    int block;  // -1 when more shots are pending than a table has blocks: the shot's sound is dropped.
    // The format that the shot was cut in. The board may replace the target's before the shot is mixed.
    SoundLayout layout;

    int64_t Frames() const { return int64_t{bytes} / layout.frameBytes; }
};

// The mixed sound of a frame: a table of blocks for each language, newest shot first, and the levels of the output.
// It owns the tables and the scratch buffer, and allocates them once. The target's lock guards it.
class CSoundBlocks {
public:
    // The most blocks that a table has, whatever depth the board asks for.
    static constexpr LONG kMaxSoundDepth = 10;

    explicit CSoundBlocks(CSoundFormat& format) : m_Format(format) {}

    // Sets the format and builds a table for each language that exists now. May throw std::bad_alloc, which leaves no
    // tables, so that the board can try again.
    HRESULT SetSoundTargetParams(const CSoundTargetParams* pParams, LONG depth);
    // Replaces the format alone. A shot that has become too long for the blocks is cut to the frames that fit.
    HRESULT SetSoundTargetParamsM(const CSoundTargetParamsM* pParams);

    LONG TableCount() const { return static_cast<LONG>(m_Tables.size()); }
    // The byte count of the newest shot that got a block.
    LONG ShotBytes() const { return m_nShotBytes; }

    // Silences the shot's block in every table. `pending` counts this shot too.
    ShotSound BeginShot(uint64_t globalShot, LONG pending);
    // The sample frames of that many shots from the given one on.
    int64_t FramesOfShots(uint64_t globalShot, LONG shots) const;
    // The caller also holds the region's lock.
    void MixRegion(const ShotSound& shot, CRegionSound& region, const RegionMixState& state);
    void MeasureSoundLevels(const ShotSound& shot);
    // `shots` counts all shots of the frame, with a block or without. Either helper may be null.
    void HandOver(LONG shots, IZelTitleRenderSoundHelper* pSound, IZelTitleRenderSoundHelperLng* pSoundLng);

    // No pointer may be null.
    HRESULT GetSoundLevels(LONG maxLevels, LONG* pCount, LONG* pChannels, LONG* pShot, double* pLevels) const;

private:
    // The board gets the records by address and may write to them, so the mix never reads them.
    struct Table {
        std::vector<std::vector<BYTE>> buffers;
        std::vector<CShotSoundBlock> records;
    };

    void BuildTables(LONG languages, LONG depth, LONG shotBytes);
    SoundView BlockOf(LONG language, const ShotSound& shot);

    CSoundFormat& m_Format;
    std::vector<Table> m_Tables;
    std::vector<CShotSoundBlock*> m_SoundBlocks;
    std::vector<BYTE> m_MixScratch;
    LONG m_nSoundDepth = 0;
    LONG m_nMaxShotBytes = 0;
    LONG m_nShotBytes = 0;
    CLevelHistory m_Levels;
};

}  // namespace zeltv
