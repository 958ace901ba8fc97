/*
 * Sorts the objects that the board hands in by the callbacks they offer, and forwards the watchdog
 * requests to one of them. SetExternalCallback fills the typed slots or, for an object that fits
 * none, the single cookie in the interface table. Clear empties both.
 */
#include "server/target/board_callbacks.h"

namespace zeltv {
namespace {

template <class Callback>
bool TakeIfOffered(IUnknown* object, zel::ZelComPtr<Callback>& held) {
    const zel::ZelComPtr<Callback> offered(object);
    if (offered) {
        held = offered;
    }
    return static_cast<bool>(offered);
}

}  // namespace

HRESULT CBoardCallbacks::SetExternalCallback(IUnknown* callback) {
    return zel::Locked(m_TargetLock, [&] {
        bool offersAny = false;
        // The fold uses |=, which does not short-circuit, so one object can fill several slots in
        // one call.
        std::apply([&](auto&... held) { ((offersAny |= TakeIfOffered(callback, held)), ...); }, m_Callbacks);
        if (offersAny) {
            return S_OK;
        }
        // The cookie stands for one object, so the earlier one is revoked first.
        m_InterfaceTable.RevokeInterface(&m_dwExternalCallbackCookie);
        return callback != nullptr ? m_InterfaceTable.RegisterInterface(callback, &m_dwExternalCallbackCookie) : S_OK;
    });
}

void CBoardCallbacks::Clear() {
    m_Callbacks = {};
    m_InterfaceTable.RevokeInterface(&m_dwExternalCallbackCookie);
}

STDMETHODIMP CExternalCallbackRequests::SetExternalCallback(IUnknown* pCallback) {
    return m_Board.SetExternalCallback(pCallback);
}

STDMETHODIMP CExternalCallbackRequests::SetWatchDogTimeout(LONG TimeoutMs) {
    // The local pointer holds a reference, so the callback outlives a replacement during the
    // unlocked call.
    const auto watchDog = m_Board.Get<IZelTitleServerTargetWatchDogCallback>();
    return watchDog ? watchDog->SetWatchDogTimeout(TimeoutMs) : E_ACCESSDENIED;
}

STDMETHODIMP CExternalCallbackRequests::GetWatchDogStatus(ZelTitleTargetWatchDogState* pStatus) {
    const auto watchDog = m_Board.Get<IZelTitleServerTargetWatchDogCallback>();
    return watchDog ? watchDog->GetWatchDogStatus(pStatus) : zel::Answer(pStatus, ZelTitleTargetWatchDog_None);
}

}  // namespace zeltv
