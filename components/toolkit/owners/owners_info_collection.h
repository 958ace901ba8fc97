#pragma once

#include <vector>

#include "components/toolkit/owners/owner_info.h"
#include "framework/com_object.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

// A list of owners' descriptions that a target fills and a tool reads. It owns copies; the object's lock guards them.
class CZelResourcesOwnersInfoCollection
    : public zel::ZelComObjectRoot<CZelResourcesOwnersInfoCollection, &CLINFO_ZelResourcesOwnersInfoCollection>,
      public IZelResourcesOwnersInfoCollection {
public:
    using Interfaces = zel::InterfaceList<IZelResourcesOwnersInfoCollection>;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP AddOwnerInfo(GUID* pId, BSTR Program, ULONG ProcessId, BSTR Name) override;
    STDMETHODIMP Reserved5() override { return E_NOTIMPL; }
    STDMETHODIMP GetOwnerInfo(ULONG Index, GUID* pId, BSTR* pProgram, ULONG* pProcessId, BSTR* pName) override;

private:
    std::vector<OwnerInfo> m_Owners;
};

}  // namespace zeltk
