#pragma once

#include "components/toolkit/peer.h"
#include "framework/com_object.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

// Has a server target make shared blocks, and opens the client's views of them. It keeps the target, and nothing of
// the blocks. It takes no lock.
class CZelClientSharedRAMMgr : public zel::ZelComObjectRoot<CZelClientSharedRAMMgr, &CLINFO_ZelClientSharedRAMMgr>,
                               public IZelClientSharedRAMMgr {
public:
    using Interfaces = zel::InterfaceList<IZelClientSharedRAMMgr>;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP AttachServer(IUnknown* pServer) override { return m_Server.Attach(pServer); }
    STDMETHODIMP CreateSharedRAM(CTitleFifoId* pId, ULONG Size, IUnknown** ppBlock) override;

private:
    CPeer m_Server;
};

}  // namespace zeltk
