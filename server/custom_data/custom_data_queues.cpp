#include "server/custom_data/custom_data_queues.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace zeltv {
namespace {

template <class Iterator>
Iterator FirstFrom(const Iterator& begin, const Iterator& end, int64_t shotNumber) {
    return std::ranges::lower_bound(begin, end, shotNumber, {}, &CRegionCustomDataItem::m_nShotNumber);
}

}  // namespace

CRegionCustomDataItem CRegionCustomDataItem::CopyOf(int64_t shotNumber, const BYTE* data, ULONG cb) {
    zel::TaskMemPtr<BYTE> copy(static_cast<BYTE*>(zel::OsTaskMemAlloc(cb)));
    if (!copy) {
        throw std::bad_alloc();
    }
    std::copy_n(data, cb, copy.get());
    return {shotNumber, std::move(copy), cb};
}

void CCustomDataQueues::Connect(const CCustomDataTypes& types) {
    for (LONG type = 0; type < types.Count(); ++type) {
        m_CustomData.emplace_back(types.At(type)->LanguageCount());
    }
}

HRESULT CCustomDataQueues::Add(LONG type, LONG language, CRegionCustomDataItem item) {
    Queue* queue = Find(type, language);
    if (queue == nullptr) {
        return E_INVALIDARG;
    }
    // Appended first, because only that can fail.
    queue->push_back(std::move(item));
    const auto added = queue->end() - 1;
    queue->erase(FirstFrom(queue->begin(), added, added->m_nShotNumber), added);
    return S_OK;
}

std::optional<CRegionCustomDataItem> CCustomDataQueues::TakeCustomData(LONG type, LONG language, int64_t localShot) {
    std::optional<CRegionCustomDataItem> shown;
    Queue* queue = Find(type, language);
    while (queue != nullptr && !queue->empty() && queue->front().m_nShotNumber < localShot) {
        if (queue->front().m_nShotNumber == localShot - 1) {
            shown = std::move(queue->front());
        }
        queue->pop_front();
    }
    return shown;
}

void CCustomDataQueues::FlushCustomData(int64_t untilShot) {
    for (std::vector<Queue>& languages : m_CustomData) {
        for (Queue& queue : languages) {
            queue.erase(queue.begin(), FirstFrom(queue.begin(), queue.end(), untilShot));
        }
    }
}

void CCustomDataQueues::FlushAllCustomData() {
    for (std::vector<Queue>& languages : m_CustomData) {
        for (Queue& queue : languages) {
            queue.clear();
        }
    }
}

CCustomDataQueues::Queue* CCustomDataQueues::Find(LONG type, LONG language) {
    const bool exists =
        type >= 0 && type < std::ssize(m_CustomData) && language >= 0 && language < std::ssize(m_CustomData[type]);
    return exists ? &m_CustomData[type][language] : nullptr;
}

}  // namespace zeltv
