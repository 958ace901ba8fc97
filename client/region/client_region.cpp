#include "client/region/client_region.h"

#include "framework/component_loader.h"

namespace zeltv {

HRESULT CZelTitleRegion::InitClientRegion(LONGLONG fifoSize, LONGLONG minFifoSize, LONGLONG* realFifoSize,
                                          IZelTitleServerSurface& surface, const RegionTarget& target) {
    m_pTarget = zel::ZelComPtr<IUnknown>(target.identity);
    CTitleFifoId id{};
    ZEL_RETURN_IF_NOT_OK(m_Writer.Create(*target.connection.m_pClientFifoMgr, fifoSize, minFifoSize, realFifoSize, id));
    if (target.connection.m_pClientSharedRAMMgr) {
        m_Block.Create(*target.connection.m_pClientSharedRAMMgr, id);
    }
    ZEL_RETURN_IF_NOT_OK(CreateServerRegion(surface, id));

    LONG languages = 0;
    ZEL_RETURN_IF_NOT_OK(GetLngsCount(&languages));
    m_CallbackObjects.Attach(target.identity, target.names, languages);
    ULONG formatsMask = 0;
    ZEL_RETURN_IF_NOT_OK(target.formats.GetTargetVideoFormatsMask(&formatsMask));
    m_Formats.SetMask(formatsMask);
    return S_OK;
}

HRESULT CZelTitleRegion::CreateServerRegion(IZelTitleServerSurface& surface, CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> holder;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(holder, zeltk::CLINFO_ZelResourceHolder.clsid));
    ZEL_RETURN_IF_NOT_OK(RegisterInterface(holder.Get(), &m_dwHolderCookie));
    zel::ZelComPtr<IUnknown> serverRegion;
    ZEL_RETURN_IF_NOT_OK(surface.CreateTitleRectRegion(holder.Get(), &id, serverRegion.Put()));
    ZEL_RETURN_IF_NOT_OK(RegisterInterface(serverRegion.Get(), &m_dwServerRegionCookie));
    KeepServerProxy(serverRegion.Get());
    return S_OK;
}

// The reset takes the region off air at once. The server reclaims it when it finds the holder closed.
void CZelTitleRegion::FinalRelease() {
    Forward(&Region::ResetRegion);
    m_CallbackObjects.RevokeAll();
    if (zel::ZelComPtr<IZelResourceHolder> holder;
        m_dwHolderCookie != 0 && GetInterface(m_dwHolderCookie, holder) == S_OK) {
        holder->Close();
    }
    RevokeInterface(&m_dwHolderCookie);
    RevokeInterface(&m_dwServerRegionCookie);
    m_Writer.Release();
    m_Block.Release();
    m_pTarget.Release();
    m_Painter.Release();
}

STDMETHODIMP CZelTitleRegion::GetShotBuff(ULONG cb, ULONG minCb, BYTE** address, ULONG* granted, LONG timeout) {
    return address == nullptr ? E_POINTER : m_Writer.GetShotBuff(cb, minCb, address, granted, timeout);
}

STDMETHODIMP CZelTitleRegion::ConfirmShotSize(ULONG skipCb, ULONG cb, CTitleShotInfo* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    CTitleShotInfoEx opaque{.SequenceNumber = 0,
                            .DataType = info->DataType,
                            .ShotNumber = info->ShotNumber,
                            .dx = info->dx,
                            .dy = info->dy,
                            .alfa = MAXBYTE,
                            .ShowLastFullShot = 1};
    return ConfirmShotSizeEx(skipCb, cb, &opaque);
}

STDMETHODIMP CZelTitleRegion::ConfirmShotSizeEx(ULONG skipCb, ULONG cb, CTitleShotInfoEx* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    ZEL_RETURN_IF_NOT_OK(CheckShot(*info));
    ZEL_RETURN_IF_NOT_OK(m_Writer.Commit(skipCb, cb, *info));
    m_CallbackObjects.OnShot(*info, cb, m_Writer.LastShotBuff() + skipCb);
    if (m_bNoWaitShot) {
        SetNoWaitShot(0);
    }
    return S_OK;
}

HRESULT CZelTitleRegion::CheckShot(const CTitleShotInfoEx& info) {
    if (info.alfa < 0 || info.alfa > MAXBYTE || !m_Formats.Accepts(info.DataType)) {
        return E_INVALIDARG;
    }
    if (!m_Formats.IsForced()) {
        return S_OK;
    }
    CRegionInfo region{};
    ZEL_RETURN_IF_NOT_OK(GetParameters(&region));
    return info.dx == LONGLONG{region.x1} - region.x0 && info.dy == LONGLONG{region.y1} - region.y0 ? S_OK
                                                                                                    : E_INVALIDARG;
}

STDMETHODIMP CZelTitleRegion::CheckIfShotSpaceAvailable(CTitleShotDataType type, signed char* available) {
    if (available == nullptr) {
        return E_POINTER;
    }
    CRegionInfo region{};
    ZEL_RETURN_IF_NOT_OK(GetParameters(&region));
    const std::optional<ULONG> size = ShotSize(m_Formats.ForcedOr(type), region);
    return zel::Answer(available, size && m_Writer.FindSpace(*size) != nullptr);
}

STDMETHODIMP CZelTitleRegion::AddShot(CTitleShotDataType sourceType, BYTE* data, ULONG cb, LONG stride,
                                      CTitleShotInfoEx* info, LONG /*flags*/) {
    if (zel::AnyNull(data, info)) {
        return E_POINTER;
    }
    CTitleShotInfoEx shot = *info;
    if (shot.dx < 1 || shot.dy < 1) {
        return E_INVALIDARG;
    }
    CRegionInfo region{};
    ZEL_RETURN_IF_NOT_OK(GetParameters(&region));
    const LONGLONG width = LONGLONG{region.x1} - region.x0;
    const LONGLONG height = LONGLONG{region.y1} - region.y0;
    shot.DataType = m_Formats.Destination(shot.DataType, shot.dx >= width && shot.dy >= height);
    const std::optional<ULONG> size = ShotSize(shot.DataType, width, height);
    if (!size) {
        return E_OUTOFMEMORY;
    }

    const ShotGeometry geometry(static_cast<LONG>(width), static_cast<LONG>(height), shot.dx, shot.dy);
    const std::optional<PictureToPaint> source = CallerPicture{sourceType, data, cb, stride, shot.dy}.Open(geometry);
    if (!source || !m_Formats.Accepts(shot.DataType)) {
        return E_INVALIDARG;
    }
    BYTE* const space = m_Writer.FindSpace(*size);
    if (space == nullptr) {
        return E_OUTOFMEMORY;
    }
    ZEL_RETURN_IF_NOT_OK(m_Painter.Paint(space, shot.DataType, *source, geometry));
    shot.dx = geometry.width;
    shot.dy = geometry.height;
    return ConfirmShotSizeEx(0, *size, &shot);
}

STDMETHODIMP CZelTitleRegion::GetParameters(CRegionInfo* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    return m_Block.ReadRegionInfo(*info) ? S_OK : Forward(&Region::GetParameters, info);
}

STDMETHODIMP CZelTitleRegion::SetTitleRegionName(BSTR name) {
    zel::ZelComPtr<IZelTitleServerRegionName> server;
    ZEL_RETURN_IF_NOT_OK(Fetch(server));
    ZEL_RETURN_IF_NOT_OK(m_CallbackObjects.SetName(name));
    return server->SetTitleRegionName(name);
}

STDMETHODIMP CZelTitleRegion::SetTitleRegionProperty(CZelTitleRegionProperty index, LONGLONG value) {
    if (index != ZelTitleRegionProperty_CustomDataSource) {
        return E_INVALIDARG;
    }
    return Forward(&IZelTitleServerRegionProperties::SetTitleRegionProperty, index, value);
}

STDMETHODIMP CZelTitleRegion::GetTitleRegionProperty(CZelTitleRegionProperty index, LONGLONG* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    if (index != ZelTitleRegionProperty_CustomDataSource) {
        return E_INVALIDARG;
    }
    return Forward(&IZelTitleServerRegionProperties::GetTitleRegionProperty, index, value);
}

STDMETHODIMP CZelTitleRegion::SetNoWaitShot(signed char noWait) {
    zel::ZelComPtr<IZelTitleServerRegionWaitShot> server;
    ZEL_RETURN_IF_NOT_OK(Fetch(server));
    m_bNoWaitShot = noWait != 0;
    return server->SetNoWaitShot(noWait);
}

STDMETHODIMP CZelTitleRegion::SetBackground(BSTR name, LONG z, ULONG flags, CTitleShotDataType type) {
    ZEL_RETURN_IF_NOT_OK(Forward(&Region::SetBackground, name, z, flags));
    ZEL_RETURN_IF_NOT_OK(m_CallbackObjects.SetName(name));
    m_Formats.Force(type);
    return S_OK;
}

}  // namespace zeltv
