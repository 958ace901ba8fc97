#include "framework/mta_proxy.h"

#include "framework/result.h"

namespace zel {
namespace {

// Also a thread that has not joined an apartment, while the multithreaded one exists: it uses that one.
bool IsInMultithreadedApartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return CoGetApartmentType(&type, &qualifier) == S_OK && type == APTTYPE_MTA;
}

}  // namespace

CMtaProxy::~CMtaProxy() {
    if (IUnknown* const proxy = m_pProxy.exchange(nullptr)) {
        proxy->Release();
        CoDecrementMTAUsage(m_MtaUsage);
    }
}

HRESULT CMtaProxy::Fetch(const CGITWrapper& table, DWORD cookie, REFIID riid, void** ppv) {
    if (!IsInMultithreadedApartment()) {
        return table.GetInterface(cookie, riid, ppv);
    }
    if (IUnknown* const proxy = m_pProxy.load(std::memory_order_acquire)) {
        return proxy->QueryInterface(riid, ppv);
    }
    ZelComPtr<IUnknown> peer;
    ZEL_RETURN_IF_NOT_OK(table.GetInterface(cookie, peer));
    Keep(peer.Get());
    return peer->QueryInterface(riid, ppv);
}

void CMtaProxy::Keep(IUnknown* peer) {
    if (m_pProxy.load(std::memory_order_acquire) != nullptr || !IsProxy(peer) || !IsInMultithreadedApartment()) {
        return;
    }
    CO_MTA_USAGE_COOKIE usage = nullptr;
    if (CoIncrementMTAUsage(&usage) != S_OK) {
        return;
    }
    IUnknown* none = nullptr;
    peer->AddRef();
    if (m_pProxy.compare_exchange_strong(none, peer, std::memory_order_acq_rel)) {
        // Read only when the proxy is dropped, after the last release of the owner.
        m_MtaUsage = usage;
        return;
    }
    peer->Release();
    CoDecrementMTAUsage(usage);
}

}  // namespace zel
