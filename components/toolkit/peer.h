#pragma once

#include <atomic>

#include "framework/git_wrapper.h"
#include "framework/result.h"

namespace zeltk {

// An object that may live in another process, kept in the Global Interface Table so that any thread in any apartment
// can call it. It owns the registration and takes no lock.
class CPeer {
public:
    CPeer() = default;
    CPeer(const CPeer&) = delete;
    CPeer& operator=(const CPeer&) = delete;

    ~CPeer() {
        DWORD cookie = m_dwCookie;
        m_Table.RevokeInterface(&cookie);
    }

    // Once only.
    HRESULT Attach(IUnknown* object) {
        DWORD cookie = 0;
        ZEL_RETURN_IF_NOT_OK(m_Table.RegisterInterface(object, &cookie));
        if (DWORD none = 0; !m_dwCookie.compare_exchange_strong(none, cookie)) {
            m_Table.RevokeInterface(&cookie);
            return E_UNEXPECTED;
        }
        return S_OK;
    }

    // The pointer is for the calling thread alone.
    template <class Interface>
    HRESULT Fetch(zel::ZelComPtr<Interface>& out) const {
        const DWORD cookie = m_dwCookie;
        return cookie != 0 ? m_Table.GetInterface(cookie, out) : E_UNEXPECTED;
    }

private:
    zel::CGITWrapper m_Table;
    std::atomic<DWORD> m_dwCookie = 0;
};

}  // namespace zeltk
