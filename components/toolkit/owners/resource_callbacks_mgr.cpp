#include "components/toolkit/owners/resource_callbacks_mgr.h"

#include <utility>

namespace zeltk {

STDMETHODIMP CZelResourceCallbacksMgr::BeginOwnerOperation(IUnknown* pOwner, IUnknown** ppOperationOwner,
                                                           BSTR /*Name*/) {
    ZEL_RETURN_IF_NOT_OK(zel::Answer(ppOperationOwner, nullptr));
    zel::ZelComPtr<IZelResourceOwner> owner;
    ZEL_RETURN_IF_NOT_OK(zel::Query(pOwner, owner));
    m_pOwners->BeginOtherOperation();
    return zel::HandOutUnknown(owner, ppOperationOwner);
}

STDMETHODIMP CZelResourceCallbacksMgr::BeginOperation(IUnknown* pHolder, IUnknown** ppOperationOwner, BSTR /*Name*/) {
    ZEL_RETURN_IF_NOT_OK(zel::Answer(ppOperationOwner, nullptr));
    IUnknown* target = m_pTarget;
    if (target == nullptr) {
        return E_UNEXPECTED;
    }
    return zel::Guarded([&] {
        COwnerList::OwnerPtr owner;
        ZEL_RETURN_IF_NOT_OK(FindOrCreateOwner(pHolder, owner));
        ZEL_RETURN_IF_NOT_OK(m_pOwners->BeginOperation(owner, *target));
        return zel::HandOutUnknown(owner, ppOperationOwner);
    });
}

STDMETHODIMP CZelResourceCallbacksMgr::BeginUnownedOperation() {
    // This is how a clean-up begins, and an application that was restarted must not meet what it left behind.
    m_pOwners->PollProcesses();
    m_pOwners->BeginOtherOperation();
    return S_OK;
}

STDMETHODIMP CZelResourceCallbacksMgr::EndOperation() {
    m_pOwners->EndOperation();
    return S_OK;
}

STDMETHODIMP CZelResourceCallbacksMgr::Init(IUnknown* pTarget) {
    if (pTarget == nullptr) {
        return E_POINTER;
    }
    IUnknown* none = nullptr;
    return m_pTarget.compare_exchange_strong(none, pTarget) ? S_OK : E_UNEXPECTED;
}

// Every call to the client is made here, with no lock held. The holder's proxy is released before the return.
HRESULT CZelResourceCallbacksMgr::FindOrCreateOwner(IUnknown* holder, COwnerList::OwnerPtr& owner) const {
    zel::ZelComPtr<IZelResourceHolderLink> link;
    ZEL_RETURN_IF_NOT_OK(zel::Query(holder, link));
    OwnerInfo info;
    CProcessIdentity process{};
    zel::ZelComBSTR program;
    ZEL_RETURN_IF_NOT_OK(link->Identify(&info.id, &process, program.Put()));
    owner = m_pOwners->Find(info.id);
    if (owner) {
        return S_OK;
    }
    info.program = program.View().substr(0, MAX_PATH);
    info.processId = process.Id;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(owner, std::move(info), m_pOwners->WatchProcess(process)));
    return owner->Follow(*link);
}

}  // namespace zeltk
