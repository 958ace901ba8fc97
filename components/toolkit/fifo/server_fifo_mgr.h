#pragma once

#include <memory>

#include "components/toolkit/fifo/server_queue.h"
#include "components/toolkit/memory/segment_list.h"
#include "framework/com_object.h"

namespace zeltk {

// Makes a target's shot queues and hands out their readers. The list of queues has the only lock.
class CZelRAMServerFifoMgr : public zel::ZelComObjectRoot<CZelRAMServerFifoMgr, &CLINFO_ZelRAMServerFifoMgr>,
                             public IZelRAMServerFifoMgrEx,
                             public IZelRAMServerFifoMgr3 {
public:
    using Interfaces =
        zel::InterfaceList<IZelRAMServerFifoMgr, IZelRAMServerFifoMgrEx, IZelRAMServerFifoMgr2, IZelRAMServerFifoMgr3>;

    STDMETHODIMP CreateFifo(ULONG Kind, LONG Size, CFifoTicket* pTicket) override;
    STDMETHODIMP CreateFifo(ULONG Kind, LONGLONG Size, CFifoTicket* pTicket) override;
    STDMETHODIMP CreateFifoEx(ULONG Kind, LONGLONG Size, CFifoTicket* pTicket, ULONG CreateParam) override;
    STDMETHODIMP OpenServerFifo(CTitleFifoId* pId, IUnknown** ppReader) override;

private:
    std::shared_ptr<CSegmentList<CServerQueue>> m_pQueues = std::make_shared<CSegmentList<CServerQueue>>();
};

}  // namespace zeltk
