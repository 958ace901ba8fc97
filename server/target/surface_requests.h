#pragma once

#include <mutex>

#include "server/target/connections.h"
#include "server/target/toolkit_managers.h"

namespace zeltv {

// The target's methods that create regions and list those on air, under the target's lock.
class CSurfaceRequests : public IZelTitleServerSurface {
public:
    CSurfaceRequests(std::recursive_mutex& lock, const RegionSurroundings& surroundings, CRegionList& regions,
                     CNameRegistry& names, CConnections& connections, CToolkitManagers& managers)
        : m_Lock(lock),
          m_Surroundings(surroundings),
          m_Regions(regions),
          m_Names(names),
          m_Connections(connections),
          m_Managers(managers) {}

    STDMETHODIMP GetActiveRegionCount(LONG* pVal) override;
    STDMETHODIMP GetActiveRegionsList(LONG MaxRegionCount, CRegionInfo* RegionInfoList, LONG* RegionsCount) override;
    STDMETHODIMP CreateTitleRectRegion(IUnknown* pUnkResourceHolder, CTitleFifoId* pFifoId, IUnknown** ppIUnk) override;

private:
    HRESULT ConnectRegion(const std::shared_ptr<CRegion>& region, const OwnerPtr& owner);

    std::recursive_mutex& m_Lock;
    const RegionSurroundings& m_Surroundings;
    CRegionList& m_Regions;
    CNameRegistry& m_Names;
    CConnections& m_Connections;
    CToolkitManagers& m_Managers;
};

}  // namespace zeltv
