#include "components/toolkit/owners/owners_info_collection.h"

namespace zeltk {

STDMETHODIMP CZelResourcesOwnersInfoCollection::AddOwnerInfo(GUID* pId, BSTR Program, ULONG ProcessId, BSTR Name) {
    if (pId == nullptr) {
        return E_POINTER;
    }
    return zel::Guarded([&] {
        OwnerInfo info{.id = *pId, .program = {}, .processId = ProcessId, .name = {}};
        info.program = zel::ZelComBSTR::CopyOf(Program);
        info.name = zel::ZelComBSTR::CopyOf(Name);
        const std::lock_guard lock(*this);
        m_Owners.push_back(std::move(info));
        return S_OK;
    });
}

STDMETHODIMP CZelResourcesOwnersInfoCollection::GetOwnerInfo(ULONG Index, GUID* pId, BSTR* pProgram, ULONG* pProcessId,
                                                             BSTR* pName) {
    const std::lock_guard lock(*this);
    if (Index >= m_Owners.size()) {
        // A caller that frees the strings whatever the result finds them null.
        OwnerInfo().CopyTo(pId, pProgram, pProcessId, pName);
        return E_INVALIDARG;
    }
    return m_Owners[Index].CopyTo(pId, pProgram, pProcessId, pName);
}

}  // namespace zeltk
