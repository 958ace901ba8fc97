#pragma once

#include "framework/com_ptr.h"
#include "interfaces/toolkit_interfaces.h"
#include "server/target/target_properties.h"

namespace zeltv {

// The toolkit's managers of shot queues and shared blocks, which the target aggregates. Clients create their queues and
// blocks through these methods, which add the board's creation parameter and forward. No lock is taken.
class CToolkitManagers : public IZelRAMServerFifoMgr, public IZelRAMServerFifoMgr2, public IZelServerSharedRAMMgr {
public:
    explicit CToolkitManagers(const CTargetProperties& properties) : m_Properties(properties) {}

    HRESULT AggregateManagers(IUnknown* outer);
    void ReleaseManagers();
    const zel::ZelComPtr<IUnknown>& FifoManager() const { return m_pFifoMgr; }

    STDMETHODIMP CreateFifo(ULONG Kind, LONG Size, CFifoTicket* pTicket) override;
    STDMETHODIMP CreateFifo(ULONG Kind, LONGLONG Size, CFifoTicket* pTicket) override;
    STDMETHODIMP OpenServerFifo(CTitleFifoId* pId, IUnknown** ppReader) override;

    STDMETHODIMP CreateSharedRAM(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient) override;
    STDMETHODIMP CreateSharedRAMEx(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient,
                                   ULONG CreateParam) override;
    STDMETHODIMP OpenSharedRAM(CTitleFifoId* pId, IUnknown** ppBlock) override;

private:
    ULONG ManagerCreateParam() const { return m_Properties.Get(ZelServerTargetProperty_ManagerCreateParam); }

    const CTargetProperties& m_Properties;
    zel::ZelComPtr<IUnknown> m_pFifoMgr;
    zel::ZelComPtr<IUnknown> m_pSharedRAMMgr;
};

}  // namespace zeltv
