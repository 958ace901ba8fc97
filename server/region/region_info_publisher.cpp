/*
 * Opens the shared block that carries a region's placement and copies each new placement into it
 * between the updates of two sequence counters.
 */
#include "server/region/region_info_publisher.h"

#include <atomic>

#include "framework/result.h"
#include "interfaces/shared_records.h"

namespace zeltv {

HRESULT CRegionInfoPublisher::Open(IZelServerSharedRAMMgr& manager, CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> block;
    ZEL_RETURN_IF_NOT_OK(manager.OpenSharedRAM(&id, block.Put()));
    return zel::Query(block, m_pSharedBlock);
}

void CRegionInfoPublisher::PublishRegionInfo(const CRegionInfo& info, ULONG callbacksVersion) const {
    BYTE* address = nullptr;
    LONG size = 0;
    // Without an opened block that is large enough for the record, the call does nothing and
    // reports nothing.
    if (!m_pSharedBlock || m_pSharedBlock->GetBlock(&address, &size) != S_OK || size < LONG{sizeof(CRegionInfoBlock)}) {
        return;
    }
    auto& block = *reinterpret_cast<CRegionInfoBlock*>(address);
    // SequenceCopy gets this number only after the record is written, so the two differ during a
    // write: 7 against 6, then 7 and 7.
    const ULONG sequence = ++std::atomic_ref(block.Sequence);
    block.RegionInfo = info;
    std::atomic_ref(block.CallbacksVersion).store(callbacksVersion, std::memory_order_relaxed);
    std::atomic_ref(block.SequenceCopy).store(sequence, std::memory_order_release);
}

}  // namespace zeltv
