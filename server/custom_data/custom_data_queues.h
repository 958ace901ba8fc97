#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "framework/os_services.h"
#include "server/custom_data/custom_data_types.h"

namespace zeltv {

// The data of one shot, which it owns.
struct CRegionCustomDataItem {
    // Throws std::bad_alloc.
    static CRegionCustomDataItem CopyOf(int64_t shotNumber, const BYTE* data, ULONG cb);

    CCustomDataRecord Record() const { return {m_pData.get(), m_cbData, 0}; }

    int64_t m_nShotNumber = 0;
    zel::TaskMemPtr<BYTE> m_pData;
    ULONG m_cbData = 0;
};

// A region's custom data that waits for its shot: a queue for each type and language, in ascending order of shots.
// Guarded by the region's lock.
//
// What leaves a queue unseen is not freed here but put on a pile, since a client may queue any number of items, and
// freeing them all would hold up the frame, which needs the same lock. Whoever takes the pile frees it after the lock.
// A queue that leaves whole goes onto an empty pile in one step. The queues and the pile change hands without
// allocating.
class CCustomDataQueues {
public:
    using Queue = std::deque<CRegionCustomDataItem>;

    void Connect(const CCustomDataTypes& types);
    // Trades all that the two hold, queues and pile. It does not allocate.
    void Swap(CCustomDataQueues& other) noexcept;

    // Replaces what was queued for the item's shot and later ones. A failure leaves the queue as it was.
    HRESULT Add(LONG type, LONG language, CRegionCustomDataItem item);

    // Removes everything before the local shot, and answers the item of the shot just shown if that was among it.
    std::optional<CRegionCustomDataItem> TakeCustomData(LONG type, LONG language, int64_t localShot);

    void FlushCustomData(int64_t untilShot);
    void FlushAllCustomData();

    // Hands the pile over, and starts a new one when it is next needed.
    std::unique_ptr<Queue> TakeDropped() noexcept { return std::move(m_pDropped); }

private:
    Queue* Find(LONG type, LONG language);
    // Takes the items out of the queue and puts them on the pile. Should the pile have no room for them, they are freed
    // at once.
    void Drop(Queue& queue, const Queue::iterator& first, const Queue::iterator& last) noexcept;

    std::vector<std::vector<Queue>> m_CustomData;
    std::unique_ptr<Queue> m_pDropped;  // Made when it is first needed, so that an empty set of queues costs nothing.
};

}  // namespace zeltv
