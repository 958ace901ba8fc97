#include "client/region/region_info_reader.h"

#include <atomic>
#include <utility>

#include "framework/result.h"

namespace zeltv {
namespace {

ULONG Load(ULONG& shared) {
    return std::atomic_ref(shared).load(std::memory_order_acquire);
}

}  // namespace

HRESULT CRegionInfoReader::Create(IZelClientSharedRAMMgr& manager, CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> block;
    ZEL_RETURN_IF_NOT_OK(manager.CreateSharedRAM(&id, sizeof(CRegionInfoBlock), block.Put()));
    ZEL_RETURN_IF_NOT_OK(zel::Query(block, m_pSharedBlock));
    BYTE* address = nullptr;
    LONG size = 0;
    ZEL_RETURN_IF_NOT_OK(m_pSharedBlock->GetBlock(&address, &size));
    if (std::cmp_less(size, sizeof(CRegionInfoBlock))) {
        return S_FALSE;
    }
    m_pRegionInfoBlock = reinterpret_cast<CRegionInfoBlock*>(address);
    return S_OK;
}

void CRegionInfoReader::Release() {
    m_pRegionInfoBlock = nullptr;
    m_pSharedBlock.Release();
}

bool CRegionInfoReader::ReadRegionInfo(CRegionInfo& info) const {
    if (m_pRegionInfoBlock == nullptr) {
        return false;
    }
    CRegionInfoBlock& block = *m_pRegionInfoBlock;
    const ULONG sequence = Load(block.Sequence);
    if (sequence == 0 || Load(block.SequenceCopy) != sequence) {
        return false;
    }
    info = block.RegionInfo;
    std::atomic_thread_fence(std::memory_order_acquire);
    return Load(block.Sequence) == sequence && Load(block.SequenceCopy) == sequence;
}

ULONG CRegionInfoReader::CallbacksVersion() const {
    return m_pRegionInfoBlock != nullptr ? Load(m_pRegionInfoBlock->CallbacksVersion) : 0;
}

}  // namespace zeltv
