#pragma once

#include "components/toolkit/peer.h"
#include "framework/com_object.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

// Has a server target make shot queues, and opens their writing sides. It keeps the target, and nothing of the queues.
// It takes no lock.
class CZelRAMClientFifoMgr : public zel::ZelComObjectRoot<CZelRAMClientFifoMgr, &CLINFO_ZelRAMClientFifoMgr>,
                             public IZelRAMClientFifoMgr {
public:
    using Interfaces = zel::InterfaceList<IZelRAMClientFifoMgr>;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP AttachServer(IUnknown* pServer) override { return m_Server.Attach(pServer); }
    STDMETHODIMP CreateFifo(ULONG Kind, LONGLONG Size, LONGLONG MinSize, LONGLONG MinShotSize, LONGLONG* pRealSize,
                            IUnknown** ppFifo) override;

private:
    HRESULT RequestFifo(ULONG kind, LONGLONG& size, LONGLONG least, CFifoTicket& ticket) const;

    CPeer m_Server;
};

}  // namespace zeltk
