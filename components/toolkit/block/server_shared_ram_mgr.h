#pragma once

#include <memory>

#include "components/toolkit/memory/segment_list.h"
#include "framework/com_object.h"

namespace zeltk {

// Makes a target's shared blocks and hands out the board's views of them. The list of blocks has the only lock.
class CZelServerSharedRAMMgr : public zel::ZelComObjectRoot<CZelServerSharedRAMMgr, &CLINFO_ZelServerSharedRAMMgr>,
                               public IZelServerSharedRAMMgr {
public:
    using Interfaces = zel::InterfaceList<IZelServerSharedRAMMgr>;

    STDMETHODIMP CreateSharedRAM(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient) override;
    STDMETHODIMP CreateSharedRAMEx(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient,
                                   ULONG CreateParam) override;
    STDMETHODIMP OpenSharedRAM(CTitleFifoId* pId, IUnknown** ppBlock) override;

private:
    std::shared_ptr<CSegmentList<CServerSegment>> m_pBlocks = std::make_shared<CSegmentList<CServerSegment>>();
};

}  // namespace zeltk
