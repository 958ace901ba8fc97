/*
 * Puts one COM object in the Running Object Table and takes it out again: FinalConstruct fetches
 * the table, Register adds the entry and FinalRelease revokes it.
 */
#include "server/target/rot_holder.h"

#include <array>

namespace zeltv {
namespace {

// 32 hex digits, 4 hyphens and 2 braces make 38; the buffer adds one for the terminating null.
constexpr int kBracedGuidLength = 38;

}  // namespace

HRESULT CTitleServerTargetROTHolder::FinalConstruct() {
    return GetRunningObjectTable(0, m_pROT.Put());
}

void CTitleServerTargetROTHolder::FinalRelease() {
    // Zero means that no entry was made.
    if (m_dwRegister != 0) {
        m_pROT->Revoke(m_dwRegister);
    }
}

HRESULT CTitleServerTargetROTHolder::Register(IUnknown* target) {
    m_pTarget = zel::ZelComPtr(target);
    GUID item{};
    ZEL_RETURN_IF_FAILED(CoCreateGuid(&item));
    std::array<wchar_t, kBracedGuidLength + 1> text{};
    StringFromGUID2(item, text.data(), text.size());
    ZEL_RETURN_IF_FAILED(m_bstrItemName.Append(text.data()));
    ZEL_RETURN_IF_FAILED(CreateItemMoniker(L"!", m_bstrItemName.Get(), m_pMoniker.Put()));
    // The entry holds a strong reference to the target until it is revoked.
    return m_pROT->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE | ROTFLAGS_ALLOWANYCLIENT, target, m_pMoniker.Get(),
                            &m_dwRegister);
}

STDMETHODIMP CTitleServerTargetROTHolder::GetROTItemName(BSTR* pName) {
    return m_bstrItemName.CopyTo(pName);
}

}  // namespace zeltv
