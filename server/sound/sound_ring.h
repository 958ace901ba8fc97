#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "framework/com_ptr.h"
#include "interfaces/toolkit_interfaces.h"
#include "server/sound/sound_view.h"

namespace zeltv {

// Resident memory for a ring. The bytes stay valid while the object is held.
struct RingMemory {
    zel::ZelComPtr<IZelLockedMemory> object;
    std::span<BYTE> bytes;
};

HRESULT AllocateRingMemory(ULONG size, RingMemory& memory);

// The sound that a client has written ahead, placed on a timeline of sample frames that begins at the region's local
// shot 0. The segments lie in the ring back to back; the gaps between them are silence and take no room. The ring owns
// its memory, and the region's lock guards it.
class CSoundRing {
public:
    bool HasMemory() const { return static_cast<bool>(m_Memory.object); }
    void SetMemory(RingMemory memory);
    // Sound held in another layout would play as noise, so a change drops it. The positions stay.
    void SetLayout(const SoundLayout& layout);

    int64_t FreeFrames() const { return Capacity() - m_nHeldFrames; }

    int64_t WritePosition() const { return m_nWritePos; }
    // Discards what is held from that position on.
    void SetWritePosition(int64_t pos);
    // The frames must fit. May throw std::bad_alloc, and then changes nothing.
    void Write(const BYTE* source, int64_t frames, LONG sourceFrameBytes);

    int64_t ReadPosition() const { return m_nReadPos; }
    // Discards what is held before that position.
    void SetReadPosition(int64_t pos);
    // Fills `to` and moves on by its length: sound that is missing is silence, and is never waited for. When all of it
    // is missing the answer is false and `to` is left as it was.
    bool ReadPortion(const SoundView& to);

private:
    // A run of sound without a gap. It is never empty.
    struct CSoundSegment {
        int64_t streamPos;
        int64_t frames;

        int64_t End() const { return streamPos + frames; }
    };

    int64_t Capacity() const { return std::ssize(m_Memory.bytes) / m_Layout.frameBytes; }
    // The part of the ring that lies `skipped` frames after the oldest one, up to `frames` or to the ring's end.
    SoundView Stretch(int64_t skipped, int64_t frames) const;

    RingMemory m_Memory;
    SoundLayout m_Layout;
    std::deque<CSoundSegment> m_Segments;
    int64_t m_nRingOffset = 0;  // Where the first segment's first frame is stored.
    int64_t m_nHeldFrames = 0;
    int64_t m_nWritePos = 0;
    int64_t m_nReadPos = 0;
};

}  // namespace zeltv
