#pragma once

#include <atomic>

#include "framework/git_wrapper.h"

namespace zel {

// Keeps a proxy of one peer in the multithreaded apartment for as long as it lives. A pointer fetched from the Global
// Interface Table into an apartment that holds no proxy of the object costs three calls to the peer's process besides
// the request: the new proxy takes its references, asks for the interface, and gives the references back when it is
// let go. While a proxy is kept there, a fetch costs none, and an interface that it has been asked for once is answered
// without a call. It keeps the apartment in being meanwhile, so that the proxy stays good. A caller in another
// apartment, which may end before this object, fetches its own pointer each time, and so does every caller of a peer
// in this process, which is reached without a proxy. The proxy is set once and dropped with this object, when nobody
// can be using it, so no lock guards it.
class CMtaProxy {
public:
    CMtaProxy() = default;
    CMtaProxy(const CMtaProxy&) = delete;
    CMtaProxy& operator=(const CMtaProxy&) = delete;
    ~CMtaProxy();

    // A pointer for the calling thread, as CGITWrapper::GetInterface gives it.
    HRESULT Fetch(const CGITWrapper& table, DWORD cookie, REFIID riid, void** ppv);
    // Keeps the peer as it has just arrived on the calling thread, unless one is kept already.
    void Keep(IUnknown* peer);

private:
    std::atomic<IUnknown*> m_pProxy = nullptr;
    CO_MTA_USAGE_COOKIE m_MtaUsage = nullptr;
};

}  // namespace zel
