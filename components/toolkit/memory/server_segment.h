#pragma once

#include <atomic>
#include <memory>

#include "components/toolkit/memory/memory_claim.h"
#include "components/toolkit/memory/shared_memory.h"
#include "components/toolkit/watching/process.h"

namespace zeltk {

// The board's side of a segment that it has made for a client. It owns the board's view, which stays valid whatever
// becomes of the client, and takes no lock.
class CServerSegment {
public:
    CServerSegment(const CTitleFifoId& id, std::shared_ptr<const CWatchedProcess> client);

    HRESULT Create(SharedKind kind, uint64_t bodyBytes);

    const CTitleFifoId& Id() const { return m_Id; }
    BYTE* Body() const { return m_Memory.Body(); }
    uint64_t BodyBytes() const { return m_nBodyBytes; }

    // A segment has one user in the board's process at a time. Acquire fails while there is another.
    bool Acquire() { return !m_bInUse.exchange(true); }
    void Relinquish() { m_bInUse = false; }

    // Nobody uses it here, and its client has gone.
    bool IsAbandoned() const;

private:
    CTitleFifoId m_Id;
    std::shared_ptr<const CWatchedProcess> m_pClient;
    uint64_t m_nCreatedAtMs;
    uint64_t m_nBodyBytes = 0;
    CMemoryClaim m_Claim;
    CSharedMemory m_Memory;
    std::atomic<bool> m_bInUse = false;
};

}  // namespace zeltk
