/*
 * Keeps the list of connected clients and removes what belongs to owners that have gone.
 * Connecting and releasing run as operations of the resource server, so StartResourceServer has to
 * come before them. Both releases end in CleanUp, which goes through the regions, the connections
 * and the names with one test. GetOwnersInfo works on a copied list, so that no owner is asked
 * under the lock.
 */
#include "server/target/connections.h"

#include <list>

#include "framework/component_loader.h"

namespace zeltv {

HRESULT CConnections::StartResourceServer(IUnknown* target) {
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pResourceServer, zeltk::CLINFO_ZelResourceCallbacksMgr.clsid));
    return m_pResourceServer->Init(target);
}

void CConnections::StopResourceServer() {
    m_ConnectedOwners.clear();
    m_pResourceServer.Release();
}

STDMETHODIMP CConnections::Connect(IUnknown* pUnkResourceHolder) {
    return InsideOperation(pUnkResourceHolder, L"TargetConnect", [&](const OwnerPtr& owner) {
        const std::lock_guard lock(m_Lock);
        // Nothing looks for an earlier entry, so a client that connects twice counts as two.
        m_ConnectedOwners.push_back(owner);
        return S_OK;
    });
}

// Does no clean-up first, so owners that have gone still count until the next one.
STDMETHODIMP CConnections::GetConnectionCounts(LONG* pClientsCount, LONG* pRegionsCount) {
    if (zel::AnyNull(pClientsCount, pRegionsCount)) {
        return E_POINTER;
    }
    return zel::Locked(m_Lock, [&] {
        *pClientsCount = static_cast<LONG>(m_ConnectedOwners.size());
        *pRegionsCount = m_Regions.Count();
        return S_OK;
    });
}

STDMETHODIMP CConnections::ReleaseLostOwners() {
    return ReleaseOwnerResources(nullptr);
}

STDMETHODIMP CConnections::ReleaseOwnerResources(IUnknown* pOwner) {
    return zel::Guarded([&] {
        zel::ZelComPtr<IUnknown> operationOwner;
        if (pOwner != nullptr) {
            ZEL_RETURN_IF_NOT_OK(m_pResourceServer->BeginOwnerOperation(
                pOwner, operationOwner.Put(), zel::ZelComBSTR(L"ZelUnlockAllResources").Get()));
        } else {
            m_pResourceServer->BeginUnownedOperation();
        }
        // Set up after the operation has begun, so a refused BeginOwnerOperation is not ended,
        // while a begun one ends even if CleanUp throws.
        const zel::ScopeExit end([&] { m_pResourceServer->EndOperation(); });
        // The temporary OwnerPtr lives until CleanUp returns, which keeps the pointer inside the
        // test valid. Without pOwner it is null.
        CleanUp({OwnerPtr(operationOwner).Get()});
        return S_OK;
    });
}

STDMETHODIMP CConnections::GetOwnersInfo(IZelResourcesOwnersInfoCollection* pCollection) {
    if (pCollection == nullptr) {
        return E_INVALIDARG;
    }
    return zel::Guarded([&] {
        for (const OwnerPtr& owner : RecordedOwners()) {
            ReportOwner(owner, *pCollection);
        }
        return S_OK;
    });
}

// What leaves is only unlinked under the lock, however much it is, and is freed and cut off from its stubs after it.
void CConnections::CleanUp(const OwnerTest& hasGone) {
    // Declared first, so that they are destroyed after the lock is released.
    CNameLeftovers names;
    CRegionList::Leftovers leftovers;
    CRegionList::StubCut cut;
    {
        // The mutex is recursive: a caller that already held it would still hold it after this
        // block, so CleanUp has to be called without it.
        const std::lock_guard lock(m_Lock);
        m_Regions.ForEachFromLast([&](CRegion& region) {
            if (region.IsDueForCleanUp(hasGone)) {
                m_Names.ReleaseServerResources(region, names);
            }
        });
        std::erase_if(m_ConnectedOwners, hasGone);
        m_Names.ReleaseOwnerResources(hasGone, names);
        leftovers = m_Regions.TakeLeftovers();
        cut = m_Regions.TakeStubCut();
    }
    if (!cut.IsEmpty()) {
        const bool done = CRegionList::CutStubs(cut);
        const std::lock_guard lock(m_Lock);
        m_Regions.FinishStubCut(cut, done);
    }
}

// Each as often as it is recorded.
std::vector<OwnerPtr> CConnections::RecordedOwners() const {
    std::vector<OwnerPtr> owners;
    const std::lock_guard lock(m_Lock);
    m_Regions.ForEach([&](const CRegion& region) { owners.push_back(region.Owner()); });
    // Latest first: after A and then B connect, B is listed before A.
    owners.insert(owners.end(), m_ConnectedOwners.rbegin(), m_ConnectedOwners.rend());
    m_Names.ForEachWithOwners([&](CNamedRegionSavedState& record) {
        const Registrations& registrations = record.CallbackRegistrations();
        for (auto registration = registrations.rbegin(); registration != registrations.rend(); ++registration) {
            owners.push_back((*registration)->Owner);
        }
        const std::vector<OwnerPtr>& keepers = record.KeepAlive().m_KeepAliveOwners;
        owners.insert(owners.end(), keepers.rbegin(), keepers.rend());
    });
    return owners;
}

void ReportOwner(const OwnerPtr& owner, IZelResourcesOwnersInfoCollection& collection) {
    GUID id{};
    zel::ZelComBSTR program;
    ULONG process = 0;
    zel::ZelComBSTR name;
    // The order matters: the null test guards both calls, and an owner already released is not
    // asked. One that does not answer S_OK is left out, and GetOwnersInfo still succeeds.
    if (owner && owner->IsReleased() == 0 && owner->GetOwnerInfo(&id, program.Put(), &process, name.Put()) == S_OK) {
        collection.AddOwnerInfo(&id, program.Get(), process, name.Get());
    }
}

}  // namespace zeltv
