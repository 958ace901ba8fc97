#include "framework/git_wrapper.h"

#include <cguid.h>

#include "framework/result.h"

namespace zel {

CGITWrapper::CGITWrapper() noexcept {
    m_hrInit = Guarded([&] {
        m_spOsContext = std::make_shared<CGITWrapperOsContext>();
        return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                                m_spOsContext->m_pGIT.PutVoid());
    });
}

HRESULT CGITWrapper::RegisterInterface(IUnknown* p, DWORD* pCookie) const {
    if (*pCookie != 0) {
        return E_INVALIDARG;
    }
    ZelComPtr<IUnknown> identity;
    ZEL_RETURN_IF_FAILED(Query(p, identity));
    ZEL_RETURN_IF_NOT_OK(m_hrInit);
    DWORD cookie = 0;
    ZEL_RETURN_IF_NOT_OK(m_spOsContext->m_pGIT->RegisterInterfaceInGlobal(identity.Get(), IID_IUnknown, &cookie));
    *pCookie = cookie;
    return S_OK;
}

void CGITWrapper::RevokeInterface(DWORD* pCookie) const {
    const DWORD cookie = std::exchange(*pCookie, 0);
    if (cookie == 0) {
        return;
    }
    // Another wrapper may have made the registration, which must not stay for good because this one has no table.
    const CGITWrapper table = m_hrInit == S_OK ? *this : CGITWrapper();
    if (table.m_hrInit == S_OK) {
        table.m_spOsContext->m_pGIT->RevokeInterfaceFromGlobal(cookie);
    }
}

HRESULT CGITWrapper::GetInterface(DWORD cookie, REFIID riid, void** ppv) const {
    ZEL_RETURN_IF_NOT_OK(m_hrInit);
    ZelComPtr<IUnknown> identity;
    ZEL_RETURN_IF_NOT_OK(m_spOsContext->m_pGIT->GetInterfaceFromGlobal(cookie, IID_IUnknown, identity.PutVoid()));
    return identity->QueryInterface(riid, ppv);
}

}  // namespace zel
