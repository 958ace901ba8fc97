#include "server/target/toolkit_managers.h"

#include "framework/component_loader.h"

namespace zeltv {
namespace {

template <class Interface, class Method, class... Arguments>
HRESULT Forward(const zel::ZelComPtr<IUnknown>& inner, Method Interface::* method, Arguments... arguments) {
    const zel::ZelComPtr<Interface> manager(inner);
    return manager ? (*manager.*method)(arguments...) : E_NOTIMPL;
}

}  // namespace

HRESULT CToolkitManagers::AggregateManagers(IUnknown* outer) {
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pFifoMgr, zeltk::CLINFO_ZelRAMServerFifoMgr.clsid, outer));
    return zel::CreateFromDllByClsid(m_pSharedRAMMgr, zeltk::CLINFO_ZelServerSharedRAMMgr.clsid, outer);
}

void CToolkitManagers::ReleaseManagers() {
    m_pFifoMgr.Release();
    m_pSharedRAMMgr.Release();
}

STDMETHODIMP CToolkitManagers::CreateFifo(ULONG Kind, LONG Size, CFifoTicket* pTicket) {
    return CreateFifo(Kind, LONGLONG{Size}, pTicket);
}

STDMETHODIMP CToolkitManagers::CreateFifo(ULONG Kind, LONGLONG Size, CFifoTicket* pTicket) {
    if (const zel::ZelComPtr<IZelRAMServerFifoMgr3> newer{m_pFifoMgr}) {
        return newer->CreateFifoEx(Kind, Size, pTicket, ManagerCreateParam());
    }
    return Forward(m_pFifoMgr, &IZelRAMServerFifoMgr2::CreateFifo, Kind, Size, pTicket);
}

STDMETHODIMP CToolkitManagers::OpenServerFifo(CTitleFifoId* pId, IUnknown** ppReader) {
    return Forward(m_pFifoMgr, &IZelRAMServerFifoMgr::OpenServerFifo, pId, ppReader);
}

STDMETHODIMP CToolkitManagers::CreateSharedRAM(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient) {
    return CreateSharedRAMEx(pId, Size, pClient, ManagerCreateParam());
}

STDMETHODIMP CToolkitManagers::CreateSharedRAMEx(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient,
                                                 ULONG CreateParam) {
    return Forward(m_pSharedRAMMgr, &IZelServerSharedRAMMgr::CreateSharedRAMEx, pId, Size, pClient, CreateParam);
}

STDMETHODIMP CToolkitManagers::OpenSharedRAM(CTitleFifoId* pId, IUnknown** ppBlock) {
    return Forward(m_pSharedRAMMgr, &IZelServerSharedRAMMgr::OpenSharedRAM, pId, ppBlock);
}

}  // namespace zeltv
