#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "components/toolkit/fifo/fifo_layout.h"

namespace zeltk {

// A run of bytes in a queue's ring.
struct Extent {
    uint32_t offset = 0;
    uint32_t bytes = 0;
};

// The writer's own account of which parts of the ring are taken. It is not synchronised.
//
// A shot never wraps round the ring's end, and the shot on air stays queued until a newer one comes. A queue of twice
// a shot's size therefore keeps moving with shots of one size; with sizes that vary it takes three times the largest.
class CFifoSpace {
public:
    void SetSize(uint32_t fifoBytes) { m_nSize = fifoBytes; }
    uint32_t Size() const { return m_nSize; }
    uint32_t Committed() const { return m_nCommitted; }

    // Frees the shots that the reader has popped. A count that cannot be right frees nothing.
    void Reclaim(uint32_t popped);

    // Grants the bytes wanted, or else the longest free run that is long enough. A refusal leaves the last grant valid.
    bool Grant(uint32_t wanted, uint32_t least);
    const std::optional<Extent>& Granted() const { return m_Grant; }

    // Takes the first bytes of the grant for a shot, and ends the grant.
    void Commit(uint32_t bytes);

private:
    uint32_t Queued() const { return m_nCommitted - m_nReclaimed; }
    Extent FindRun(uint32_t wanted) const;

    uint32_t m_nSize = 0;
    uint32_t m_nUsed = 0;
    uint32_t m_nTail = 0;
    uint32_t m_nCommitted = 0;
    uint32_t m_nReclaimed = 0;
    std::optional<Extent> m_Grant;
    std::array<Extent, kMaxQueuedShots> m_Shots;
};

}  // namespace zeltk
