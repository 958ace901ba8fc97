#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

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
    bool popped = false;   // Overtaken shots were removed to get here.
    bool blocked = false;  // A malformed entry behind a well-formed front keeps it from being shown.
};

// The shots that steps over several local shots find at the front of a queue, one after the other.
struct PassedShots {
    // From the former front to the newest one due, none when there is no front to show. They are valid until the
    // next look.
    std::span<const CTitleShotFifoEntry> fronts;
    bool blocked = false;  // A malformed entry behind the newest one keeps it from being shown.
    bool popped = false;
};

// Of an entry that a look found well-formed.
CTitleShotInfoEx InfoOf(const CTitleShotFifoEntry& entry);

struct QueueStats {
    ULONG shots = 0;
    LONGLONG size = 0;
    LONGLONG used = 0;
    LONGLONG free = 0;
    LONGLONG largestShot = 0;
};

// Room to copy out all the entries that a queue can hold, so that one call looks past a pile of them. A target has
// one, which its regions use in turn under its lock.
using QueueCopy = std::array<CTitleShotFifoEntry, kMaxQueuedShots>;

// The reading side of a region's shots in shared memory. Guarded by the target's lock. However many shots a client
// piles up or queues ahead, a frame step looks at the queue at most four times, and copies about as many entries as
// are due, and a flush pops it at most twice. A step looks again only when all the entries that it knows after the
// front have fallen due, or when the front was the last and another may have come since.
//
// Shots that a newer one has overtaken stay queued until the frame is out, or waits for a late client, and then leave
// in one pop. A client waiting for room is so woken at most once a frame, and writes its next shot between frames, and
// not while the frame reads its pictures from the same memory. Only a pile of them, sixteen or more, leaves before a
// later step of the same frame looks again, which would otherwise copy it all once more.
class CShotQueue {
public:
    // The reading side of the queue in the toolkit, which lets the queue go as it is released.
    struct Reader {
        zel::ZelComPtr<IZelRAMServerFifo> fifo;
        zel::ZelComPtr<IZelRAMServerFifoStat> statistics;
    };

    HRESULT Open(IZelRAMServerFifoMgr& manager, CTitleFifoId id, QueueCopy& copy);
    Reader Close();

    QueueFront Front() const;
    // The newest shot that is due, which stays queued so that it can be shown again; else the oldest one. The shots
    // before it count as gone at once, but leave the queue with PopOvertaken.
    QueueFront DropOvertaken(int64_t localShot);
    // The same, for the steps up to this local shot that a frame passes over.
    PassedShots PassOver(int64_t localShot);
    // A failure leaves them queued, and the next frame finds them overtaken again.
    HRESULT PopOvertaken();
    // Pops up to the first shot numbered untilShot or later. E_FAIL when a malformed entry is in the way.
    HRESULT Flush(int64_t untilShot, bool& popped);

    QueueStats GetFifoStats() const;

private:
    // The entries after those overtaken, as a copy that lasts until the next look.
    struct Peeked {
        HRESULT result = S_OK;
        std::span<const CTitleShotFifoEntry> entries;
        bool remembered = false;  // What an earlier look found.

        QueueFront Front(ULONG front, bool popped) const;
    };

    // What the step at a local shot finds: the entries from the front on, and the place among them of the newest one
    // that is due, none when there is no front to show.
    struct Advance {
        Peeked peeked;
        std::optional<ULONG> front;
        bool blocked = false;
    };

    Advance AdvanceTo(int64_t localShot);
    Peeked Peek(ULONG count) const;
    Peeked Look(ULONG count);
    Peeked LookAhead();
    void Remember(const Peeked& peeked, ULONG front);

    // A step that finds the entries that it knows after the front due looks this far past them, and further only when
    // every entry that it finds is due. So it copies about as many entries as are due, not all that a client queued
    // ahead.
    static constexpr ULONG kShortLook = 16;

    zel::ZelComPtr<IZelRAMServerFifo> m_pShotFifo;
    zel::ZelComPtr<IZelRAMServerFifoStat> m_pShotFifoStat;
    QueueCopy* m_pCopy = nullptr;
    ULONG m_nOvertaken = 0;  // The oldest entries, which are no longer shown.
    // The front and a few entries after it, as the last look found them, from m_nAheadBegin on. Only this reader pops,
    // so they stay as they were, and a frame that works off several shots looks at a pile once.
    std::array<CTitleShotFifoEntry, kShortLook> m_Ahead{};
    ULONG m_nAheadBegin = 0;
    ULONG m_nAhead = 0;
};

}  // namespace zeltv
