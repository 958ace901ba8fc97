#include "server/region/shot_queue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "framework/result.h"

namespace zeltv {
namespace {

// The two oldest entries after those skipped, copied out of shared memory.
struct Peeked {
    HRESULT result = S_OK;
    ULONG count = 0;
    std::array<std::optional<QueuedShot>, 2> shots;  // None for a malformed entry.

    QueueFront Front() const { return {shots[0], count, result == S_OK && (count == 0 || shots[0])}; }
};

template <ULONG kMaxSkipped>
Peeked PeekShots(IZelRAMServerFifo& fifo, ULONG skipped) {
    Peeked peeked;
    std::array<CTitleShotFifoEntry, kMaxSkipped + 2> entries{};
    ULONG count = 0;
    peeked.result = fifo.PeekEntries(skipped + 2, entries.data(), &count);
    peeked.count = count > skipped ? std::min(count - skipped, 2UL) : 0;
    for (ULONG i = 0; peeked.result == S_OK && i < peeked.count; ++i) {
        const CTitleShotFifoEntry& entry = entries[skipped + i];
        if (entry.InfoSize == sizeof(CTitleShotInfoEx)) {
            QueuedShot shot{entry.Data, entry.cb, {}};
            std::memcpy(&shot.info, entry.Info, sizeof shot.info);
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
    m_nOvertaken = 0;
}

QueueFront CShotQueue::Front() const {
    return PeekShots<kMaxHeldBack>(*m_pShotFifo, m_nOvertaken).Front();
}

QueueFront CShotQueue::DropOvertaken(int64_t localShot) {
    Peeked peeked = PeekShots<kMaxHeldBack>(*m_pShotFifo, m_nOvertaken);
    ULONG dropped = 0;
    const auto unreadable = [&] { return QueueFront{{}, peeked.count, false, dropped > 0}; };
    while (peeked.shots[0] && peeked.count == 2 && dropped < kMaxQueuedShots) {
        const std::optional<QueuedShot>& next = peeked.shots[1];
        if (!next) {
            return unreadable();
        }
        if (next->info.ShotNumber > localShot) {
            break;
        }
        ++dropped;
        if (m_nOvertaken == kMaxHeldBack && PopOvertaken() != S_OK) {
            return unreadable();
        }
        ++m_nOvertaken;
        peeked = PeekShots<kMaxHeldBack>(*m_pShotFifo, m_nOvertaken);
    }
    QueueFront front = peeked.Front();
    front.popped = dropped > 0;
    return front;
}

HRESULT CShotQueue::PopOvertaken() {
    if (m_nOvertaken == 0) {
        return S_OK;
    }
    return m_pShotFifo->PopEntries(std::exchange(m_nOvertaken, 0));
}

HRESULT CShotQueue::Flush(int64_t untilShot, bool& popped) {
    // Those that a frame has already passed over are gone for the region.
    ZEL_RETURN_IF_NOT_OK(PopOvertaken());
    for (ULONG i = 0; i < kMaxQueuedShots; ++i) {
        const Peeked peeked = PeekShots<0>(*m_pShotFifo, 0);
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
