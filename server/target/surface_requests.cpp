#include "server/target/surface_requests.h"

#include "server/region/server_region.h"

namespace zeltv {
namespace {

// The regions that the board feeds itself are none of a client's business.
bool CountsAsActive(const CRegion& region) {
    return region.Placement().IsActive() && !region.Role().IsBoardSupplied();
}

}  // namespace

STDMETHODIMP CSurfaceRequests::GetActiveRegionCount(LONG* pVal) {
    return zel::Locked(m_Lock, [&] {
        LONG count = 0;
        m_Regions.ForEach([&](const CRegion& region) { count += CountsAsActive(region) ? 1 : 0; });
        return zel::Answer(pVal, count);
    });
}

STDMETHODIMP CSurfaceRequests::GetActiveRegionsList(LONG MaxRegionCount, CRegionInfo* RegionInfoList,
                                                    LONG* RegionsCount) {
    if (MaxRegionCount == 0) {
        return E_INVALIDARG;
    }
    if (zel::AnyNull(RegionInfoList, RegionsCount)) {
        return E_POINTER;
    }
    return zel::Locked(m_Lock, [&] {
        LONG count = 0;
        m_Regions.ForEach([&](const CRegion& region) {
            if (CountsAsActive(region) && count < MaxRegionCount) {
                RegionInfoList[count++] = region.Placement().Stored();
            }
        });
        return zel::Answer(RegionsCount, count);
    });
}

STDMETHODIMP CSurfaceRequests::CreateTitleRectRegion(IUnknown* pUnkResourceHolder, CTitleFifoId* pFifoId,
                                                     IUnknown** ppIUnk) {
    if (zel::AnyNull(pFifoId, ppIUnk)) {
        return E_POINTER;
    }
    return m_Connections.InsideOperation(pUnkResourceHolder, L"CreateTitleRectRegion", [&](const OwnerPtr& owner) {
        const auto region = std::make_shared<CRegion>(m_Surroundings, *pFifoId);
        // On any failure from here on, the release of this object takes the region down again.
        zel::ObjectPtr<CZelTitleServerRegion> object;
        ZEL_RETURN_IF_NOT_OK(
            zel::CreateObject(object, CRegionAccess(region, m_Lock), m_Surroundings, m_Names, m_Regions));
        ZEL_RETURN_IF_NOT_OK(ConnectRegion(region, owner));
        return zel::HandOutUnknown(object, ppIUnk);
    });
}

// In one hold of the lock, so that neither a second region for the queue nor a new language can come in between.
HRESULT CSurfaceRequests::ConnectRegion(const std::shared_ptr<CRegion>& region, const OwnerPtr& owner) {
    const std::lock_guard lock(m_Lock);
    if (m_Regions.FindRegionById(region->FifoId()) != nullptr) {
        return E_INVALIDARG;
    }
    ZEL_RETURN_IF_NOT_OK(region->ConnectServerRegion(this, owner, m_Managers, m_Managers));
    m_Regions.Append(region);
    return S_OK;
}

}  // namespace zeltv
