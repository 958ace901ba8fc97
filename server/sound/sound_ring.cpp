/*
 * Stores sound written ahead in a ring and reads it back by stream position. Writing appends at
 * the newest end and reading removes from the oldest, while a queue of segments records where each
 * run belongs on the timeline. The held frame count and the ring offset must change together with
 * the segments, since Stretch finds the bytes from them alone.
 */
#include "server/sound/sound_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/component_loader.h"
#include "server/sound/sample_loops.h"

namespace zeltv {

HRESULT AllocateRingMemory(ULONG size, RingMemory& memory) {
    zel::ZelComPtr<IZelLockedMemory> object;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(object, zeltk::CLINFO_ZelLockedMemory.clsid));
    ZEL_RETURN_IF_NOT_OK(object->Allocate(size, size));
    BYTE* address = nullptr;
    ZEL_RETURN_IF_NOT_OK(object->GetBuffer(&address, &size));
    // The result is filled in only after every step has succeeded, with the size that GetBuffer
    // left.
    memory = {std::move(object), {address, size}};
    return S_OK;
}

void CSoundRing::SetMemory(RingMemory memory) {
    m_Memory = std::move(memory);
}

void CSoundRing::SetLayout(const SoundLayout& layout) {
    if (layout != m_Layout) {
        m_Layout = layout;
        m_Segments.clear();
        m_nRingOffset = 0;
        m_nHeldFrames = 0;
    }
}

void CSoundRing::SetWritePosition(int64_t pos) {
    m_nWritePos = pos;
    // With segments 0 to 100 and 150 to 200, position 80 removes the second and cuts the first to
    // 80 frames. The ring offset stays, as only the newest end shrinks.
    while (!m_Segments.empty() && m_Segments.back().End() > pos) {
        CSoundSegment& last = m_Segments.back();
        const int64_t cut = std::min(last.frames, last.End() - pos);
        m_nHeldFrames -= cut;
        last.frames -= cut;
        if (last.frames == 0) {
            m_Segments.pop_back();
        }
    }
}

void CSoundRing::Write(const BYTE* source, int64_t frames, LONG sourceFrameBytes) {
    // Sound that continues the last segment extends it. The push comes before any count changes,
    // and the check for frames keeps an empty segment from being left behind.
    if (frames > 0 && (m_Segments.empty() || m_Segments.back().End() != m_nWritePos)) {
        m_Segments.push_back({m_nWritePos, 0});
    }
    while (frames > 0) {
        const SoundView piece = Stretch(m_nHeldFrames, frames);
        StoreSamples(piece, source, sourceFrameBytes);
        source += piece.frames * sourceFrameBytes;
        frames -= piece.frames;
        m_Segments.back().frames += piece.frames;
        m_nHeldFrames += piece.frames;
        m_nWritePos += piece.frames;
    }
}

void CSoundRing::SetReadPosition(int64_t pos) {
    m_nReadPos = pos;
    while (!m_Segments.empty() && m_Segments.front().streamPos < pos) {
        CSoundSegment& first = m_Segments.front();
        const int64_t cut = std::min(first.frames, pos - first.streamPos);
        // Only held frames move the offset; a gap that is passed over takes no room in the ring.
        m_nRingOffset = (m_nRingOffset + cut) % Capacity();
        m_nHeldFrames -= cut;
        first.streamPos += cut;
        first.frames -= cut;
        if (first.frames == 0) {
            m_Segments.pop_front();
        }
    }
}

bool CSoundRing::ReadPortion(const SoundView& to) {
    const int64_t start = m_nReadPos;
    const int64_t end = start + to.frames;
    const auto silenceUpTo = [&](int64_t pos) {
        const SoundView gap = to.Slice(m_nReadPos - start, pos - start);
        std::memset(gap.data, 0, gap.Bytes());
    };

    // Sound that was written too late lies behind the read position.
    SetReadPosition(start);
    bool dataRead = false;
    while (!m_Segments.empty() && m_Segments.front().streamPos < end) {
        // This is a copy because SetReadPosition below may remove the segment.
        const CSoundSegment first = m_Segments.front();
        silenceUpTo(first.streamPos);
        // A piece stops at the ring's end, and the next turn fetches the rest. The bytes are
        // copied unconverted, so the target must have the ring's layout.
        const SoundView piece = Stretch(0, std::min(first.End(), end) - first.streamPos);
        std::memcpy(to.Slice(first.streamPos - start, to.frames).data, piece.data, piece.Bytes());
        SetReadPosition(first.streamPos + piece.frames);
        dataRead = true;
    }
    if (dataRead) {
        silenceUpTo(end);
    }
    m_nReadPos = end;
    return dataRead;
}

SoundView CSoundRing::Stretch(int64_t skipped, int64_t frames) const {
    const SoundView ring{m_Memory.bytes.data(), Capacity(), m_Layout};
    const int64_t begin = (m_nRingOffset + skipped) % ring.frames;
    // With a capacity of 100 and an offset of 80, skipping 10 and asking for 30 gives frames 90 to
    // 100. The caller then asks again with 20 skipped and goes on at 0.
    return ring.Slice(begin, std::min(begin + frames, ring.frames));
}

}  // namespace zeltv
