#include "client/target/client_target.h"

#include "client/region/client_region.h"
#include "client/region/shot_geometry.h"
#include "framework/component_loader.h"

namespace zeltv {
namespace {

// What a background region's queue has to spare, for each frame and once more for the whole.
constexpr LONGLONG kQueueSlack = 4096;

// A target that takes deep YUV may be sent it whatever the device puts out.
std::optional<LONGLONG> BackgroundFifoSize(LONG dx, LONG dy, CTitleShotDataType type, ULONG formatsMask, LONG frames) {
    const bool deep = (formatsMask & (TitleShotDataType_Y210_m | TitleShotDataType_Y216_m)) != 0;
    const std::optional<ULONG> shotSize = ShotSize(deep ? TitleShotDataType_Y210 : type, dx, dy);
    if (!shotSize) {
        return std::nullopt;
    }
    return (*shotSize + kQueueSlack) * frames + kQueueSlack;
}

}  // namespace

HRESULT CZelTitleTarget::FinalConstruct() {
    ZEL_RETURN_IF_NOT_OK(
        zel::CreateFromDllByClsid(m_Connection.m_pClientFifoMgr, zeltk::CLINFO_ZelRAMClientFifoMgr.clsid));
    ZEL_RETURN_IF_NOT_OK(
        zel::CreateFromDllByClsid(m_Connection.m_pClientSharedRAMMgr, zeltk::CLINFO_ZelClientSharedRAMMgr.clsid));
    return zel::CreateFromDllByClsid(m_Connection.m_pResourceHolder, zeltk::CLINFO_ZelResourceHolder.clsid);
}

void CZelTitleTarget::FinalRelease() {
    RevokeInterface(&m_Connection.m_dwServerCookie);
    m_Connection.m_pClientFifoMgr.Release();
    m_Connection.m_pClientSharedRAMMgr.Release();
    if (m_Connection.m_pResourceHolder) {
        m_Connection.m_pResourceHolder->Close();
        m_Connection.m_pResourceHolder.Release();
    }
}

template <class Method, class... Arguments>
HRESULT CZelTitleTarget::Connect(Method method, Arguments... arguments) {
    zel::ZelComPtr<IZelTitleTargetVekHelper> component;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(component, CLINFO_ZelTitleTargetVekHelper.clsid));
    const CConnectScope scope(this, m_Connection);
    return (component.Get()->*method)(arguments..., scope.Address());
}

STDMETHODIMP CZelTitleTarget::ConnectRemoteHost(BSTR hostName, GUID* managerClass, LONG targetNumber) {
    return Connect(&IZelTitleTargetVekHelper::ConnectRemoteHost, hostName, managerClass, targetNumber);
}

STDMETHODIMP CZelTitleTarget::ConnectLocalHost(GUID* managerClass, LONG targetNumber) {
    return Connect(&IZelTitleTargetVekHelper::ConnectLocalHost, managerClass, targetNumber);
}

STDMETHODIMP CZelTitleTarget::ConnectPearTarget(IUnknown* server) {
    return Connect(&IZelTitleTargetVekHelper::ConnectPearTarget, server);
}

STDMETHODIMP CZelTitleTarget::GetActiveRegionsList(LONG maxCount, CRegionInfo* list, LONG* count) {
    if (zel::AnyNull(list, count)) {
        return E_POINTER;
    }
    return maxCount == 0 ? E_INVALIDARG : Forward(&IZelTitleServerSurface::GetActiveRegionsList, maxCount, list, count);
}

STDMETHODIMP CZelTitleTarget::GetHardFrameParams(LONG* dx, LONG* dy, LONG* aspectX, LONG* aspectY,
                                                 CTitleShotDataType* type) {
    if (zel::AnyNull(dx, dy, aspectX, aspectY, type)) {
        return E_POINTER;
    }
    return Forward(&IZelTitleServerSurfaceBackground::GetHardFrameParams, dx, dy, aspectX, aspectY, type);
}

STDMETHODIMP CZelTitleTarget::CreateTitleRectRegion(IUnknown* holder, LONG fifoSize, LONG minFifoSize, IUnknown** out) {
    LONGLONG realFifoSize = 0;
    return CreateTitleRectRegion(holder, fifoSize, minFifoSize, &realFifoSize, out);
}

STDMETHODIMP CZelTitleTarget::CreateTitleRectRegion(IUnknown* /*holder*/, LONGLONG fifoSize, LONGLONG minFifoSize,
                                                    LONGLONG* realFifoSize, IUnknown** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    zel::ZelComPtr<IZelTitleServerSurface> surface;
    ZEL_RETURN_IF_NOT_OK(Fetch(surface));
    zel::ObjectPtr<CZelTitleRegion> region;
    if (zel::CreateObject(region) != S_OK) {
        return E_OUTOFMEMORY;
    }
    const RegionTarget target{GetControllingUnknown(), m_Connection, *this, *this};
    ZEL_RETURN_IF_NOT_OK(region->InitClientRegion(fifoSize, minFifoSize, realFifoSize, *surface, target));
    return zel::HandOutUnknown(region, out);
}

STDMETHODIMP CZelTitleTarget::CreateTitleBackgroundRegion(BSTR name, LONG z, ULONG flags, LONG framesInFifo,
                                                          IUnknown** out) {
    ZEL_RETURN_IF_NOT_OK(zel::Answer(out, nullptr));
    if (framesInFifo < 0) {
        return E_INVALIDARG;
    }
    LONG dx = 0;
    LONG dy = 0;
    LONG aspectX = 0;
    LONG aspectY = 0;
    CTitleShotDataType type = TitleShotDataType_BGRA;
    ZEL_RETURN_IF_NOT_OK(GetHardFrameParams(&dx, &dy, &aspectX, &aspectY, &type));
    ULONG formatsMask = 0;
    ZEL_RETURN_IF_NOT_OK(GetTargetVideoFormatsMask(&formatsMask));
    const std::optional<LONGLONG> fifoSize = BackgroundFifoSize(dx, dy, type, formatsMask, framesInFifo);
    if (!fifoSize) {
        return E_OUTOFMEMORY;
    }

    zel::ZelComPtr<IUnknown> region;
    LONGLONG realFifoSize = 0;
    ZEL_RETURN_IF_NOT_OK(CreateTitleRectRegion(nullptr, *fifoSize, *fifoSize, &realFifoSize, region.Put()));
    zel::ZelComPtr<IZelTitleRegionBackground> background;
    ZEL_RETURN_IF_NOT_OK(zel::Query(region, background));
    // Only S_OK makes a background, and our caller would take S_FALSE for a success.
    const HRESULT result = background->SetBackground(name, z, flags, type);
    if (result != S_OK) {
        return FAILED(result) ? result : E_INVALIDARG;
    }
    return zel::HandOutUnknown(region, out);
}

}  // namespace zeltv
