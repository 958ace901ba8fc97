#include "server/region/shot_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/result.h"

namespace zeltv {
namespace {

bool IsWellFormed(const CTitleShotFifoEntry& entry) {
    return entry.InfoSize == sizeof(CTitleShotInfoEx);
}

std::optional<QueuedShot> ShotOf(const CTitleShotFifoEntry& entry) {
    return IsWellFormed(entry) ? std::optional(QueuedShot{entry.Data, entry.cb, InfoOf(entry)}) : std::nullopt;
}

}  // namespace

CTitleShotInfoEx InfoOf(const CTitleShotFifoEntry& entry) {
    CTitleShotInfoEx info;
    std::memcpy(&info, entry.Info, sizeof info);
    return info;
}

HRESULT CShotQueue::Open(IZelRAMServerFifoMgr& manager, CTitleFifoId id, QueueCopy& copy) {
    zel::ZelComPtr<IUnknown> reader;
    ZEL_RETURN_IF_NOT_OK(manager.OpenServerFifo(&id, reader.Put()));
    ZEL_RETURN_IF_NOT_OK(zel::Query(reader, m_pShotFifo));
    m_pCopy = &copy;
    return zel::Query(reader, m_pShotFifoStat);
}

CShotQueue::Reader CShotQueue::Close() {
    m_nOvertaken = 0;
    m_nAhead = 0;
    return {std::move(m_pShotFifo), std::move(m_pShotFifoStat)};
}

QueueFront CShotQueue::Front() const {
    return Peek(m_nOvertaken + 2).Front(0, false);
}

QueueFront CShotQueue::DropOvertaken(int64_t localShot) {
    const Advance advance = AdvanceTo(localShot);
    const ULONG front = advance.front.value_or(0);
    return advance.blocked ? QueueFront{{}, 2, false, front > 0, true} : advance.peeked.Front(front, front > 0);
}

PassedShots CShotQueue::PassOver(int64_t localShot) {
    const Advance advance = AdvanceTo(localShot);
    if (!advance.front) {
        return {};
    }
    return {advance.peeked.entries.first(*advance.front + 1), advance.blocked, *advance.front > 0};
}

CShotQueue::Advance CShotQueue::AdvanceTo(int64_t localShot) {
    const auto isDue = [&](const CTitleShotFifoEntry& entry) {
        return IsWellFormed(entry) && InfoOf(entry).ShotNumber <= localShot;
    };
    Peeked peeked = LookAhead();
    // Past the entries known, the next may be due too.
    if (peeked.entries.size() >= 2 && IsWellFormed(peeked.entries[0]) &&
        std::ranges::all_of(peeked.entries.subspan(1), isDue)) {
        ULONG look = static_cast<ULONG>(peeked.entries.size()) + kShortLook;
        peeked = Look(look);
        // Only a pile of due shots needs a longer look, each sixteen times the last, up to all the rest.
        while (look < kMaxQueuedShots && peeked.entries.size() == look &&
               std::ranges::all_of(peeked.entries.subspan(1), isDue)) {
            look = std::min(look * kShortLook, kMaxQueuedShots);
            peeked = Look(look);
        }
    }
    if (peeked.result != S_OK || peeked.entries.empty() || !IsWellFormed(peeked.entries[0])) {
        m_nAhead = 0;
        return {peeked, std::nullopt};
    }
    ULONG front = 0;
    while (front + 1 < peeked.entries.size() && isDue(peeked.entries[front + 1])) {
        ++front;
    }
    m_nOvertaken += front;
    if (front + 1 < peeked.entries.size() && !IsWellFormed(peeked.entries[front + 1])) {
        m_nAhead = 0;
        return {peeked, front, true};
    }
    Remember(peeked, front);
    return {peeked, front};
}

HRESULT CShotQueue::PopOvertaken() {
    if (m_nOvertaken == 0) {
        return S_OK;
    }
    const HRESULT result = m_pShotFifo->PopEntries(std::exchange(m_nOvertaken, 0));
    m_nAhead = result == S_OK ? m_nAhead : 0;
    return result;
}

HRESULT CShotQueue::Flush(int64_t untilShot, bool& popped) {
    m_nAhead = 0;
    // Those that a frame has already passed over are gone for the region.
    ZEL_RETURN_IF_NOT_OK(PopOvertaken());
    const Peeked peeked = Peek(kMaxQueuedShots);
    ZEL_RETURN_IF_NOT_OK(peeked.result);
    const auto kept = std::ranges::find_if(peeked.entries, [&](const CTitleShotFifoEntry& entry) {
        return !IsWellFormed(entry) || InfoOf(entry).ShotNumber >= untilShot;
    });
    if (kept != peeked.entries.begin()) {
        popped = true;
        ZEL_RETURN_IF_NOT_OK(m_pShotFifo->PopEntries(static_cast<ULONG>(kept - peeked.entries.begin())));
    }
    return kept != peeked.entries.end() && !IsWellFormed(*kept) ? E_FAIL : S_OK;
}

QueueStats CShotQueue::GetFifoStats() const {
    QueueStats stats;
    m_pShotFifoStat->GetFifoStat(&stats.shots, &stats.size, &stats.used, &stats.free, &stats.largestShot);
    return stats;
}

CShotQueue::Peeked CShotQueue::Peek(ULONG count) const {
    QueueCopy& copy = *m_pCopy;
    ULONG copied = 0;
    const HRESULT result = m_pShotFifo->PeekEntries(std::min<ULONG>(count, copy.size()), copy.data(), &copied);
    if (result != S_OK) {
        return {result, {}};
    }
    const ULONG end = std::min<ULONG>(copied, copy.size());
    const ULONG begin = std::min(m_nOvertaken, end);
    return {result, std::span(copy).subspan(begin, end - begin)};
}

// A look copies the queue from its first entry on, the overtaken ones too. Once a pile of them has built up, a later
// step of the frame that must look again would copy it all again, so the pile leaves first; the client may then write
// into its room while the frame goes on, as it would between frames.
CShotQueue::Peeked CShotQueue::Look(ULONG count) {
    if (m_nOvertaken >= kShortLook) {
        // A failure leaves them queued, and this look finds them overtaken again.
        PopOvertaken();
    }
    return Peek(m_nOvertaken + count);
}

// What the last look found serves while nothing can have changed it: a front and at least one entry after it. A front
// that was the last entry found is looked at again, as another may have come since.
CShotQueue::Peeked CShotQueue::LookAhead() {
    if (m_nAhead < 2) {
        return Look(2);
    }
    // A look that copies nothing still finds a queue whose control the client has damaged.
    ULONG copied = 0;
    const HRESULT result = m_pShotFifo->PeekEntries(0, m_pCopy->data(), &copied);
    return result == S_OK ? Peeked{S_OK, std::span(m_Ahead).subspan(m_nAheadBegin, m_nAhead), true}
                          : Peeked{result, {}};
}

// Entries already known stay where they are, as the step's caller still reads them.
void CShotQueue::Remember(const Peeked& peeked, ULONG front) {
    if (peeked.remembered) {
        m_nAheadBegin += front;
        m_nAhead -= front;
        return;
    }
    m_nAheadBegin = 0;
    m_nAhead = static_cast<ULONG>(std::min<size_t>(peeked.entries.size() - front, m_Ahead.size()));
    std::copy_n(peeked.entries.begin() + front, m_nAhead, m_Ahead.begin());
}

QueueFront CShotQueue::Peeked::Front(ULONG front, bool popped) const {
    const std::span<const CTitleShotFifoEntry> rest = entries.subspan(std::min<size_t>(front, entries.size()));
    const std::optional<QueuedShot> shot = rest.empty() ? std::nullopt : ShotOf(rest.front());
    return {shot, static_cast<ULONG>(std::min<size_t>(rest.size(), 2)), result == S_OK && (rest.empty() || shot),
            popped};
}

}  // namespace zeltv
