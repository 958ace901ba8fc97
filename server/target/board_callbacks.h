#pragma once

#include <mutex>
#include <tuple>

#include "framework/git_wrapper.h"
#include "framework/locked.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// What the board said to a request. S_FALSE leaves the request to the target; anything else is final.
class CBoardAnswer {
public:
    CBoardAnswer(HRESULT result, std::recursive_mutex& targetLock) : m_hr(result), m_TargetLock(targetLock) {}

    // The target's own answer runs under its lock.
    template <class OwnAnswer>
    HRESULT OrElse(OwnAnswer ownAnswer) const {
        return m_hr != S_FALSE ? m_hr : zel::Locked(m_TargetLock, ownAnswer);
    }

    // The same, after a first step that runs without the lock and hands what it made to the own answer.
    template <class FirstStep, class OwnAnswer>
    HRESULT OrElse(FirstStep firstStep, OwnAnswer ownAnswer) const {
        if (m_hr != S_FALSE) {
            return m_hr;
        }
        return zel::Guarded([&] {
            const auto made = firstStep();
            return zel::Locked(m_TargetLock, [&] { return ownAnswer(made); });
        });
    }

private:
    HRESULT m_hr;
    std::recursive_mutex& m_TargetLock;
};

// The callbacks through which the board serves names, inputs and the watchdog itself. The target's lock guards the
// pointers, but they are called without it, so a callback may call back into the target.
class CBoardCallbacks {
public:
    CBoardCallbacks(std::recursive_mutex& targetLock, const zel::CGITWrapper& interfaceTable)
        : m_TargetLock(targetLock), m_InterfaceTable(interfaceTable) {}

    // Replaces the callbacks that the object offers and keeps the others. One that offers none is only kept alive.
    HRESULT SetExternalCallback(IUnknown* callback);
    void Clear();

    template <class Callback>
    zel::ZelComPtr<Callback> Get() const {
        const std::lock_guard lock(m_TargetLock);
        return std::get<zel::ZelComPtr<Callback>>(m_Callbacks);
    }

    // A board without that callback declines.
    template <class Callback, class Method, class... Arguments>
    CBoardAnswer Ask(Method Callback::* method, Arguments... arguments) const {
        const auto callback = Get<Callback>();
        return Answered(callback ? (*callback.*method)(arguments...) : S_FALSE);
    }

    CBoardAnswer Answered(HRESULT result) const { return {result, m_TargetLock}; }
    std::recursive_mutex& TargetLock() const { return m_TargetLock; }

private:
    std::recursive_mutex& m_TargetLock;
    const zel::CGITWrapper& m_InterfaceTable;
    std::tuple<zel::ZelComPtr<IZelTitleServerTargetWatchDogCallback>,
               zel::ZelComPtr<IZelExternalCaptureObjectNameCallback>, zel::ZelComPtr<IZelTitleHardRegionsCallback>,
               zel::ZelComPtr<IZelTitleServerIOSettingsCallback>, zel::ZelComPtr<IZelTitleServerIOLevelsCallback>,
               zel::ZelComPtr<IZelTitleServerDefaultsCallback>>
        m_Callbacks;
    DWORD m_dwExternalCallbackCookie = 0;
};

// The target's methods that only pass between it and the board. The target has no watchdog of its own.
class CExternalCallbackRequests : public IZelTitleServerSetExternalCallback, public IZelTitleServerTargetWatchDog {
public:
    explicit CExternalCallbackRequests(CBoardCallbacks& board) : m_Board(board) {}

    STDMETHODIMP SetExternalCallback(IUnknown* pCallback) override;

    STDMETHODIMP SetWatchDogTimeout(LONG TimeoutMs) override;
    STDMETHODIMP GetWatchDogStatus(ZelTitleTargetWatchDogState* pStatus) override;

private:
    CBoardCallbacks& m_Board;
};

}  // namespace zeltv
