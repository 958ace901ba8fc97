#include "components/toolkit/owners/resource_callbacks_mgr.h"

#include <utility>

#include "interfaces/calling_process.h"

namespace zeltk {
namespace {

// A holder that came from another process, as an image or through a proxy, says what its sender chose. Only the
// system's proxy manager answers IClientSecurity here.
bool HasCrossed(IUnknown& holder) {
    return zel::ZelComPtr<IZelResourceHolderImage>(&holder) || zel::ZelComPtr<IClientSecurity>(&holder);
}

// A holder of this process says who it is. One that came from another process is taken at its word only where that may
// be the caller, as far as the system tells: the board would watch any other, and keep what was made in the holder's
// name while that lives on, or for good if it is the board. A start time that is not the caller's would have the owner
// wait on a lease, which the caller holds itself.
bool IsTakenAtItsWord(IUnknown& holder, const CProcessIdentity& named) {
    if (!HasCrossed(holder)) {
        return true;
    }
    return MayBeTheCaller(named.Id) && (!CallingProcessId() || !HasProcessEnded(named));
}

}  // namespace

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
    if (!IsTakenAtItsWord(*holder, process)) {
        return E_ACCESSDENIED;
    }
    owner = m_pOwners->Find(info.id);
    if (owner) {
        // A holder's identifier is no secret, as its segment bears it, but only its process may use it.
        return owner->IsOf(process) ? S_OK : E_ACCESSDENIED;
    }
    info.program = program.View().substr(0, MAX_PATH);
    info.processId = process.Id;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(owner, std::move(info), process, m_pOwners->WatchProcess(process)));
    return owner->Follow(*link);
}

}  // namespace zeltk
