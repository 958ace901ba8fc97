#pragma once

#include <memory>
#include <mutex>

#include "framework/locked.h"
#include "server/region/region.h"

namespace zeltv {

// How a request reaches its region. The clean-up may disconnect the region on another thread at any moment, so each way
// in takes its lock first and only then looks: the request runs on a connected region, or answers E_ACCESSDENIED.
class CRegionAccess {
public:
    CRegionAccess(std::shared_ptr<CRegion> region, std::recursive_mutex& targetLock)
        : m_pRegion(std::move(region)), m_TargetLock(targetLock) {}

    CRegion& Region() const { return *m_pRegion; }

    template <class Work>
    HRESULT UnderTargetLock(Work work) const {
        // The lock is part of the target, which the region stops keeping alive when it is disconnected.
        const zel::ZelComPtr<IUnknown> target = m_pRegion->PinTarget();
        return target ? WhileConnected(m_TargetLock, work) : E_ACCESSDENIED;
    }

    template <class Work>
    HRESULT UnderRegionLock(Work work) const {
        return WhileConnected(m_pRegion->OwnLock(), work);
    }

private:
    template <class Work>
    HRESULT WhileConnected(std::recursive_mutex& lock, Work& work) const {
        return zel::Locked(lock, [&] { return m_pRegion->IsConnected() ? work(*m_pRegion) : E_ACCESSDENIED; });
    }

    std::shared_ptr<CRegion> m_pRegion;
    std::recursive_mutex& m_TargetLock;
};

}  // namespace zeltv
