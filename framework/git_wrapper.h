#pragma once

#include <memory>

#include "framework/com_ptr.h"

namespace zel {

// Keeps pointers to peers as cookies of the process's Global Interface Table, so that any thread can fetch one that is
// valid in its apartment. It takes no lock. The cookies are the caller's, and 0 is no registration. Without a table
// (COM was not initialised on the constructing thread) the operations answer why there is none.
class CGITWrapper {
public:
    CGITWrapper() noexcept;

    // Refuses a cookie that already holds a registration.
    HRESULT RegisterInterface(IUnknown* p, DWORD* pCookie) const;
    void RevokeInterface(DWORD* pCookie) const;
    HRESULT GetInterface(DWORD cookie, REFIID riid, void** ppv) const;

    template <class T>
    HRESULT GetInterface(DWORD cookie, ZelComPtr<T>& out) const {
        return GetInterface(cookie, __uuidof(T), out.PutVoid());
    }

private:
    struct CGITWrapperOsContext {
        ZelComPtr<IGlobalInterfaceTable> m_pGIT;
    };

    std::shared_ptr<CGITWrapperOsContext> m_spOsContext;
    HRESULT m_hrInit = E_OUTOFMEMORY;
};

}  // namespace zel
