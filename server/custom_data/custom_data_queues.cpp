/*
 * Keeps items sorted by shot number in a table indexed by type and language, and removes them as
 * shots pass or are replaced. Connect must build the table first, since Find knows only the queues
 * made there. Add cuts off the tail that a new item supersedes, while taking and flushing cut off
 * the front. Each of these removals goes through Drop, which moves the items to the pile.
 */
#include "server/custom_data/custom_data_queues.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "framework/result.h"

namespace zeltv {
namespace {

// A binary search for the first item whose shot is not below shotNumber, which works only on an
// ascending range. With shots 3, 5 and 8, asking for 5 finds 5, asking for 6 finds 8, and asking
// for 9 gives the end.
template <class Iterator>
Iterator FirstFrom(const Iterator& begin, const Iterator& end, int64_t shotNumber) {
    return std::ranges::lower_bound(begin, end, shotNumber, {}, &CRegionCustomDataItem::m_nShotNumber);
}

}  // namespace

// The item gets its own copy of the bytes, so the caller may release its buffer afterwards. At
// least cb bytes must be readable at data.
CRegionCustomDataItem CRegionCustomDataItem::CopyOf(int64_t shotNumber, const BYTE* data, ULONG cb) {
    zel::TaskMemPtr<BYTE> copy(static_cast<BYTE*>(zel::OsTaskMemAlloc(cb)));
    if (!copy) {
        throw std::bad_alloc();
    }
    std::copy_n(data, cb, copy.get());
    return {shotNumber, std::move(copy), cb};
}

// Appends one row per type, so a row's index matches its type's index only if the table was empty
// before.
void CCustomDataQueues::Connect(const CCustomDataTypes& types) {
    for (LONG type = 0; type < types.Count(); ++type) {
        m_CustomData.emplace_back(types.At(type)->LanguageCount());
    }
}

void CCustomDataQueues::Swap(CCustomDataQueues& other) noexcept {
    m_CustomData.swap(other.m_CustomData);
    m_pDropped.swap(other.m_pDropped);
}

HRESULT CCustomDataQueues::Add(LONG type, LONG language, CRegionCustomDataItem item) {
    Queue* queue = Find(type, language);
    if (queue == nullptr) {
        return E_INVALIDARG;
    }
    // Appended first, because only that can fail.
    queue->push_back(std::move(item));
    const auto added = queue->end() - 1;
    // The search leaves out the new item, because the queue is not in order until this drop. With
    // 3, 5, 8 queued and a new 5, the queue is briefly 3, 5, 8, 5; the old 5 and 8 go, leaving 3,
    // 5.
    Drop(*queue, FirstFrom(queue->begin(), added, added->m_nShotNumber), added);
    return S_OK;
}

std::optional<CRegionCustomDataItem> CCustomDataQueues::TakeCustomData(LONG type, LONG language, int64_t localShot) {
    Queue* queue = Find(type, language);
    if (queue == nullptr) {
        return std::nullopt;
    }
    // The shot just shown is localShot - 1, so its item can only be the last one before due. For
    // localShot 6 and shots 3, 5, 8, the 5 is returned and 3 and 5 leave the queue; with 3 and 8
    // alone, 3 is dropped and nothing is returned.
    const auto due = FirstFrom(queue->begin(), queue->end(), localShot);
    std::optional<CRegionCustomDataItem> shown;
    if (due != queue->begin() && (due - 1)->m_nShotNumber == localShot - 1) {
        shown = std::move(*(due - 1));
    }
    Drop(*queue, queue->begin(), due);
    return shown;
}

// The item of untilShot itself stays: with shots 3, 5 and 8, flushing until 5 removes only the 3.
void CCustomDataQueues::FlushCustomData(int64_t untilShot) {
    for (std::vector<Queue>& languages : m_CustomData) {
        for (Queue& queue : languages) {
            Drop(queue, queue.begin(), FirstFrom(queue.begin(), queue.end(), untilShot));
        }
    }
}

void CCustomDataQueues::FlushAllCustomData() {
    for (std::vector<Queue>& languages : m_CustomData) {
        for (Queue& queue : languages) {
            Drop(queue, queue.begin(), queue.end());
        }
    }
}

// Without room on the pile, what found none there is freed as it is erased.
void CCustomDataQueues::Drop(Queue& queue, const Queue::iterator& first, const Queue::iterator& last) noexcept {
    // Returns before a pile is made, so that dropping nothing allocates nothing.
    if (first == last) {
        return;
    }
    // Only S_OK means that the whole queue changed places with the empty pile. S_FALSE and a
    // failure both leave the items' slots in the queue, to be erased below.
    const bool whole =
        zel::Guarded([&] {
            if (!m_pDropped) {
                m_pDropped = std::make_unique<Queue>();
            }
            if (first == queue.begin() && last == queue.end() && m_pDropped->empty()) {
                // After the swap, first and last point into the pile and no longer into the queue,
                // so the erase below must be skipped.
                m_pDropped->swap(queue);
                return S_OK;
            }
            m_pDropped->insert(m_pDropped->end(), std::make_move_iterator(first), std::make_move_iterator(last));
            return S_FALSE;
        }) == S_OK;
    if (!whole) {
        queue.erase(first, last);
    }
}

// The type is checked before it is used to index the table, and the result is null for any pair
// that Connect made no queue for.
CCustomDataQueues::Queue* CCustomDataQueues::Find(LONG type, LONG language) {
    const bool exists =
        type >= 0 && type < std::ssize(m_CustomData) && language >= 0 && language < std::ssize(m_CustomData[type]);
    return exists ? &m_CustomData[type][language] : nullptr;
}

}  // namespace zeltv
