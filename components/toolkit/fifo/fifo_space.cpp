#include "components/toolkit/fifo/fifo_space.h"

#include <algorithm>

namespace zeltk {

void CFifoSpace::Reclaim(uint32_t popped) {
    if (popped - m_nReclaimed > Queued()) {
        return;
    }
    for (; m_nReclaimed != popped; ++m_nReclaimed) {
        m_nUsed -= m_Shots[m_nReclaimed % kMaxQueuedShots].bytes;
    }
    // An empty queue starts afresh, unless that would move space that the writer may have begun to fill.
    if (Queued() == 0 && !m_Grant) {
        m_nTail = 0;
    }
}

bool CFifoSpace::Grant(uint32_t wanted, uint32_t least) {
    if (Queued() == kMaxQueuedShots) {
        return false;
    }
    wanted = std::min(wanted, m_nSize - m_nUsed);
    const Extent run = FindRun(wanted);
    const uint32_t bytes = std::min(wanted, run.bytes);
    if (run.bytes == 0 || bytes < least) {
        return false;
    }
    m_Grant = Extent{run.offset, bytes};
    return true;
}

void CFifoSpace::Commit(uint32_t bytes) {
    const uint32_t offset = m_Grant.value_or(Extent{}).offset;
    m_Shots[m_nCommitted++ % kMaxQueuedShots] = {offset, bytes};
    m_nUsed += bytes;
    // Even an empty shot moves the tail, so that a tail which meets the oldest shot always means a full ring.
    m_nTail = offset + AlignSpace(std::max(bytes, 1U));
    m_Grant.reset();
}

Extent CFifoSpace::FindRun(uint32_t wanted) const {
    const uint32_t end = RingBytes(m_nSize);
    const uint32_t oldest = Queued() != 0 ? m_Shots[m_nReclaimed % kMaxQueuedShots].offset : end;
    if (Queued() != 0 && m_nTail <= oldest) {
        return {m_nTail, oldest - m_nTail};
    }
    const Extent behind{m_nTail, end - m_nTail};
    const Extent before{0, oldest};
    return behind.bytes >= std::max(wanted, 1U) || behind.bytes >= before.bytes ? behind : before;
}

}  // namespace zeltk
