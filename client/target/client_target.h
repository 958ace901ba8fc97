#pragma once

#include "client/preview_requests.h"
#include "client/target/board_requests.h"
#include "client/target/connection.h"
#include "client/target/format_requests.h"
#include "client/target/name_requests.h"
#include "client/target/sound_requests.h"
#include "framework/com_object.h"
#include "interfaces/title_classes.h"

namespace zeltv {

// What an application creates to drive one output channel. It connects once, makes regions, and forwards everything
// else to the server target. It owns its connection and takes no lock; its regions keep it alive.
class CZelTitleTarget : public zel::ZelComObjectRoot<CZelTitleTarget, &CLINFO_ZelTitleTarget>,
                        public IZelTitleTarget,
                        public CFormatRequests,
                        public CPreviewRequests,
                        public CBoardRequests,
                        public CNameRequests,
                        public IZelTitleNamedRegionsCallbacks,
                        public CSoundRequests,
                        public IZelTitleSurface,
                        public IZelTitleSurface2,
                        public IZelTitleSurfaceBackground {
public:
    using Interfaces =
        zel::InterfaceList<IZelTitleTarget, IZelTitleTargetProperties, IZelTitleTargetTimes, IZelTitleTargetTimesEx,
                           IZelTitleTargetName, IZelTitleSoundTarget, IZelTitleSoundTargetLng, IZelTitleSoundTargetLngM,
                           IZelTitleTargetCustomData2, IZelTitleTargetBGSound, IZelTitleTargetVideoFormats,
                           IZelTitleSurface, IZelTitleSurface2, IZelTitleSurfaceBackground, IZelTitlePreview,
                           IZelTitleTargetWatchDog, IZelTitleIOSettings, IZelTitleIOLevels, IZelTitleDefaults,
                           IZelTitleNamedRegions, IZelTitleNamedRegions2, IZelTitleNamedRegions3,
                           IZelTitleNamedRegions4, IZelTitleNamedRegions5, IZelTitleNamedRegionsCallbacks>;

    HRESULT FinalConstruct();
    // There is no disconnect request: the server learns from the closed resource holder that this client has gone.
    void FinalRelease();

    STDMETHODIMP ConnectRemoteHost(BSTR hostName, GUID* managerClass, LONG targetNumber) override;
    STDMETHODIMP ConnectLocalHost(GUID* managerClass, LONG targetNumber) override;
    STDMETHODIMP ConnectPearTarget(IUnknown* server) override;
    STDMETHODIMP GetTargetParams(CTargetParams* params) override {
        return params == nullptr ? E_POINTER : Forward(&IZelTitleServerTarget::GetTargetParams, params);
    }

    // Without a holder, the registration lasts as long as this target.
    STDMETHODIMP CreateRegionCallback(BSTR name, CNamedRegionCallbackType type, GUID* callbackClass, IUnknown* holder,
                                      IUnknown* listener, BSTR initText) override {
        IUnknown* const owner = holder != nullptr ? holder : m_Connection.m_pResourceHolder.Get();
        return Forward(&IZelTitleServerNamedRegions::CreateRegionCallback, name, type, callbackClass, owner, listener,
                       initText);
    }
    STDMETHODIMP SendRegionCallbackNotification(BSTR name, GUID* registration, BSTR text) override {
        return Forward(&IZelTitleServerNamedRegions::SendRegionCallbackNotification, name, registration, text);
    }

    STDMETHODIMP GetActiveRegionCount(LONG* count) override {
        return count == nullptr ? E_POINTER : Forward(&IZelTitleServerSurface::GetActiveRegionCount, count);
    }
    STDMETHODIMP GetActiveRegionsList(LONG maxCount, CRegionInfo* list, LONG* count) override;
    STDMETHODIMP GetHardFrameParams(LONG* dx, LONG* dy, LONG* aspectX, LONG* aspectY,
                                    CTitleShotDataType* type) override;

    // Every region has a resource holder of its own, so the caller's is not used.
    STDMETHODIMP CreateTitleRectRegion(IUnknown* holder, LONG fifoSize, LONG minFifoSize, IUnknown** out) override;
    STDMETHODIMP CreateTitleRectRegion(IUnknown* holder, LONGLONG fifoSize, LONGLONG minFifoSize,
                                       LONGLONG* realFifoSize, IUnknown** out) override;
    STDMETHODIMP CreateTitleBackgroundRegion(BSTR name, LONG z, ULONG flags, LONG framesInFifo,
                                             IUnknown** out) override;

private:
    DWORD ServerCookie() const override { return m_Connection.m_dwServerCookie; }

    template <class Method, class... Arguments>
    HRESULT Connect(Method method, Arguments... arguments);

    ClientConnection m_Connection;
};

}  // namespace zeltv
