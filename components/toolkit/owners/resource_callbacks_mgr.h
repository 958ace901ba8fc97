#pragma once

#include <atomic>
#include <memory>

#include "components/toolkit/owners/owner_list.h"
#include "framework/com_object.h"

namespace zeltk {

// A target's resource server: it turns the holders that clients send into owners. The target owns it, so it does not
// count its pointer to the target. The list of owners has the only lock.
class CZelResourceCallbacksMgr
    : public zel::ZelComObjectRoot<CZelResourceCallbacksMgr, &CLINFO_ZelResourceCallbacksMgr>,
      public IZelResourceCallbacksMgr {
public:
    using Interfaces = zel::InterfaceList<IZelResourceCallbacksMgr>;

    STDMETHODIMP BeginOwnerOperation(IUnknown* pOwner, IUnknown** ppOperationOwner, BSTR Name) override;
    STDMETHODIMP BeginOperation(IUnknown* pHolder, IUnknown** ppOperationOwner, BSTR Name) override;
    STDMETHODIMP BeginUnownedOperation() override;
    STDMETHODIMP EndOperation() override;
    STDMETHODIMP Reserved7() override { return E_NOTIMPL; }
    STDMETHODIMP Init(IUnknown* pTarget) override;

private:
    HRESULT FindOrCreateOwner(IUnknown* holder, COwnerList::OwnerPtr& owner) const;

    std::atomic<IUnknown*> m_pTarget = nullptr;
    std::shared_ptr<COwnerList> m_pOwners = std::make_shared<COwnerList>();
};

}  // namespace zeltk
