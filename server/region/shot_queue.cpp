#include "server/region/shot_queue.h"

#include <array>
#include <cstring>

#include "framework/result.h"

namespace zeltv {
namespace {

// The two oldest entries, copied out of shared memory.
struct Peeked {
    HRESULT result = S_OK;
    ULONG count = 0;
    std::array<std::optional<QueuedShot>, 2> shots;  // None for a malformed entry.

    QueueFront Front() const { return {shots[0], count, result == S_OK && (count == 0 || shots[0])}; }
};

Peeked PeekShots(IZelRAMServerFifo& fifo) {
    Peeked peeked;
    std::array<CTitleShotFifoEntry, 2> entries{};
    peeked.result = fifo.PeekEntries(entries.size(), entries.data(), &peeked.count);
    for (ULONG i = 0; peeked.result == S_OK && i < peeked.count; ++i) {
        if (entries[i].InfoSize == sizeof(CTitleShotInfoEx)) {
            QueuedShot shot{entries[i].Data, entries[i].cb, {}};
            std::memcpy(&shot.info, entries[i].Info, sizeof shot.info);
            peeked.shots[i] = shot;
        }
    }
    return peeked;
}

}  // namespace

HRESULT CShotQueue::Open(IZelRAMServerFifoMgr& manager, CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> reader;
    ZEL_RETURN_IF_NOT_OK(manager.OpenServerFifo(&id, reader.Put()));
    ZEL_RETURN_IF_NOT_OK(zel::Query(reader, m_pShotFifo));
    return zel::Query(reader, m_pShotFifoStat);
}

void CShotQueue::Close() {
    m_pShotFifo.Release();
    m_pShotFifoStat.Release();
}

QueueFront CShotQueue::Front() const {
    return PeekShots(*m_pShotFifo).Front();
}

QueueFront CShotQueue::DropOvertaken(int64_t localShot) {
    Peeked peeked = PeekShots(*m_pShotFifo);
    ULONG popped = 0;
    const auto unreadable = [&] { return QueueFront{{}, peeked.count, false, popped > 0}; };
    while (peeked.shots[0] && peeked.count == 2 && popped < kMaxQueuedShots) {
        const std::optional<QueuedShot>& next = peeked.shots[1];
        if (!next) {
            return unreadable();
        }
        if (next->info.ShotNumber > localShot) {
            break;
        }
        ++popped;
        if (m_pShotFifo->PopEntries(1) != S_OK) {
            return unreadable();
        }
        peeked = PeekShots(*m_pShotFifo);
    }
    QueueFront front = peeked.Front();
    front.popped = popped > 0;
    return front;
}

HRESULT CShotQueue::Flush(int64_t untilShot, bool& popped) {
    for (ULONG i = 0; i < kMaxQueuedShots; ++i) {
        const Peeked peeked = PeekShots(*m_pShotFifo);
        if (peeked.result != S_OK || peeked.count == 0) {
            return peeked.result;
        }
        const std::optional<QueuedShot>& oldest = peeked.shots[0];
        if (!oldest) {
            return E_FAIL;
        }
        if (oldest->info.ShotNumber >= untilShot) {
            break;
        }
        popped = true;
        ZEL_RETURN_IF_NOT_OK(m_pShotFifo->PopEntries(1));
    }
    return S_OK;
}

QueueStats CShotQueue::GetFifoStats() const {
    QueueStats stats;
    m_pShotFifoStat->GetFifoStat(&stats.shots, &stats.size, &stats.used, &stats.free, &stats.largestShot);
    return stats;
}

}  // namespace zeltv
