#include "components/toolkit/fifo/server_queue.h"

#include <algorithm>
#include <cstring>

#include "framework/result.h"

namespace zeltk {
namespace {

constexpr HRESULT kDamaged = zel::HResultFromWin32(ERROR_INVALID_DATA);

}  // namespace

HRESULT CServerQueue::Create(uint32_t fifoBytes) {
    m_nSize = fifoBytes;
    ZEL_RETURN_IF_NOT_OK(CServerSegment::Create(SharedKind::kFifo, FifoBodyBytes(fifoBytes)));
    m_hPopped.reset(CreateEventW(nullptr, FALSE, FALSE, CSharedName(SharedKind::kFifoEvent, Id()).Get()));
    return m_hPopped ? S_OK : E_OUTOFMEMORY;
}

HRESULT CServerQueue::Peek(std::span<CTitleShotFifoEntry> entries, ULONG& count) const {
    count = 0;
    const uint32_t popped = m_nPopped;
    const std::optional<uint32_t> queued = CountQueued(popped);
    if (!queued) {
        return kDamaged;
    }
    for (; count < std::min<size_t>(entries.size(), *queued); ++count) {
        ReadEntry(popped + count, entries[count]);
    }
    return S_OK;
}

HRESULT CServerQueue::Pop(uint32_t count) {
    const uint32_t popped = m_nPopped;
    const std::optional<uint32_t> queued = CountQueued(popped);
    if (!queued) {
        return kDamaged;
    }
    if (count > *queued) {
        return E_INVALIDARG;
    }
    m_nPopped.store(popped + count, std::memory_order_relaxed);
    Control().popped = popped + count;
    WakeWriter();
    return S_OK;
}

FifoStatistics CServerQueue::Statistics() const {
    const uint32_t popped = m_nPopped;
    FifoStatistics statistics{.shots = CountQueued(popped).value_or(0), .size = m_nSize};
    for (uint32_t index = 0; index < statistics.shots; ++index) {
        const uint32_t bytes = std::min(Control().slots[(popped + index) % kMaxQueuedShots].bytes.load(), m_nSize);
        statistics.used = std::min(statistics.used + bytes, statistics.size);
        statistics.largestShot = std::max<LONGLONG>(statistics.largestShot, bytes);
    }
    return statistics;
}

void CServerQueue::SetReaderGone(bool gone) {
    Control().readerGone = gone ? 1 : 0;
    WakeWriter();
}

std::optional<uint32_t> CServerQueue::CountQueued(uint32_t popped) const {
    const uint32_t queued = Control().committed - popped;
    return queued <= kMaxQueuedShots ? std::optional(queued) : std::nullopt;
}

// Only the description's own bytes are written, since a reader may copy out thousands of entries in one frame.
void CServerQueue::ReadEntry(uint32_t shot, CTitleShotFifoEntry& entry) const {
    const FifoSlot& slot = Control().slots[shot % kMaxQueuedShots];
    const uint32_t offset = slot.offset.load(std::memory_order_relaxed);
    const uint32_t bytes = slot.bytes.load(std::memory_order_relaxed);
    const bool inRing = uint64_t{offset} + bytes <= RingBytes(m_nSize);
    entry.Data = RingOf(Body()) + (inRing ? offset : 0);
    entry.cb = inRing ? bytes : 0;
    entry.InfoSize = inRing ? slot.info.InfoSize : 0;
    std::memcpy(&entry.Info, &slot.info.Info, sizeof(slot.info.Info));
}

void CServerQueue::WakeWriter() const {
    if (Control().writerWaits != 0 && Control().writerWaits.exchange(0) != 0) {
        SetEvent(m_hPopped.get());
    }
}

}  // namespace zeltk
