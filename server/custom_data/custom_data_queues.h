#pragma once

#include <cstdint>
#include <deque>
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
class CCustomDataQueues {
public:
    void Connect(const CCustomDataTypes& types);
    void Reset() { m_CustomData.clear(); }

    // Replaces what was queued for the item's shot and later ones. A failure leaves the queue as it was.
    HRESULT Add(LONG type, LONG language, CRegionCustomDataItem item);

    // Removes everything before the local shot, and answers the item of the shot just shown if that was among it.
    std::optional<CRegionCustomDataItem> TakeCustomData(LONG type, LONG language, int64_t localShot);

    void FlushCustomData(int64_t untilShot);
    void FlushAllCustomData();

private:
    using Queue = std::deque<CRegionCustomDataItem>;

    Queue* Find(LONG type, LONG language);

    std::vector<std::vector<Queue>> m_CustomData;
};

}  // namespace zeltv
