#pragma once

#include "framework/com_ptr.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// Writes a region's placement into the block that it shares with its client, who can then read it without a call.
// The target's lock makes it the only writer.
class CRegionInfoPublisher {
public:
    HRESULT Open(IZelServerSharedRAMMgr& manager, CTitleFifoId id);
    // The block in the toolkit, which it lets go as it is released.
    zel::ZelComPtr<IZelServerSharedRAM> Close() { return std::move(m_pSharedBlock); }

    void PublishRegionInfo(const CRegionInfo& info, ULONG callbacksVersion) const;

private:
    zel::ZelComPtr<IZelServerSharedRAM> m_pSharedBlock;
};

}  // namespace zeltv
