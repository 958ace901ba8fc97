#pragma once

#include <optional>
#include <span>

#include "components/toolkit/fifo/fifo_layout.h"
#include "components/toolkit/memory/server_segment.h"

namespace zeltk {

struct FifoStatistics {
    ULONG shots = 0;
    LONGLONG size = 0;
    LONGLONG used = 0;
    LONGLONG largestShot = 0;
};

// The board's side of a shot queue. The client can write anything into the segment at any moment, so each value is
// read from it once and checked against what this side knows. It takes no lock: one thread reads at a time, though
// any may ask for the statistics.
class CServerQueue : public CServerSegment {
public:
    using CServerSegment::CServerSegment;

    HRESULT Create(uint32_t fifoBytes);

    HRESULT Peek(std::span<CTitleShotFifoEntry> entries, ULONG& count) const;
    HRESULT Pop(uint32_t count);
    FifoStatistics Statistics() const;

    // Lets the writer know whether waiting for space can be of any use.
    void SetReaderGone(bool gone);

private:
    FifoControl& Control() const { return ControlOf(Body()); }
    std::optional<uint32_t> CountQueued(uint32_t popped) const;
    void ReadEntry(uint32_t shot, CTitleShotFifoEntry& entry) const;
    void WakeWriter() const;

    uint32_t m_nSize = 0;
    std::atomic<uint32_t> m_nPopped = 0;
    zel::UniqueHandle m_hPopped;
};

}  // namespace zeltk
