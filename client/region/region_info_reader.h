#pragma once

#include "framework/com_ptr.h"
#include "interfaces/shared_records.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// Reads what the server region publishes in shared memory, which saves a call to the board's process for every shot.
// It owns the block. Any thread may read, without a lock.
class CRegionInfoReader {
public:
    // A region works without the block, by asking the server.
    HRESULT Create(IZelClientSharedRAMMgr& manager, CTitleFifoId id);
    void Release();

    // False, perhaps with a torn copy, when nothing is published yet or the server is just writing.
    bool ReadRegionInfo(CRegionInfo& info) const;
    // 0 when it is not known.
    ULONG CallbacksVersion() const;

private:
    zel::ZelComPtr<IZelClientSharedRAM> m_pSharedBlock;
    CRegionInfoBlock* m_pRegionInfoBlock = nullptr;
};

}  // namespace zeltv
