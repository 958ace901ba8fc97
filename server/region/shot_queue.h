#pragma once

#include <cstdint>
#include <optional>

#include "framework/com_ptr.h"
#include "interfaces/shared_records.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// A queued shot. Its bytes lie inside the queue; what its description says about them is the client's word.
struct QueuedShot {
    BYTE* data;
    ULONG cb;
    CTitleShotInfoEx info;
};

struct QueueFront {
    std::optional<QueuedShot> shot;  // None when the queue is empty or cannot be read.
    ULONG queued = 0;                // 0, 1, or 2 for any more than one.
    bool readable = true;
    bool popped = false;  // Overtaken shots were removed to get here.
};

struct QueueStats {
    ULONG shots = 0;
    LONGLONG size = 0;
    LONGLONG used = 0;
    LONGLONG free = 0;
    LONGLONG largestShot = 0;
};

// The reading side of a region's shots in shared memory. Guarded by the target's lock. No call pops more shots than a
// queue can hold, so a client that refills it just as fast cannot keep the board here.
//
// Shots that a newer one has overtaken stay queued until the frame is out, or waits for a late client. A client waiting
// for room then writes its next shot between frames, and not while the frame reads its pictures from the same memory.
class CShotQueue {
public:
    HRESULT Open(IZelRAMServerFifoMgr& manager, CTitleFifoId id);
    void Close();

    QueueFront Front() const;
    // The newest shot that is due, which stays queued so that it can be shown again; else the oldest one. The shots
    // before it count as gone at once, but leave the queue with PopOvertaken.
    QueueFront DropOvertaken(int64_t localShot);
    // A failure leaves them queued, and the next frame finds them overtaken again.
    HRESULT PopOvertaken();
    // Pops up to the first shot numbered untilShot or later. E_FAIL when a malformed entry is in the way.
    HRESULT Flush(int64_t untilShot, bool& popped);

    QueueStats GetFifoStats() const;

private:
    // A burst of overtaken shots is popped at once beyond this, so that peeking past them stays cheap.
    static constexpr ULONG kMaxHeldBack = 8;

    zel::ZelComPtr<IZelRAMServerFifo> m_pShotFifo;
    zel::ZelComPtr<IZelRAMServerFifoStat> m_pShotFifoStat;
    ULONG m_nOvertaken = 0;  // The oldest entries, which are no longer shown.
};

}  // namespace zeltv
