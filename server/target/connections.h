#pragma once

#include <mutex>
#include <vector>

#include "framework/locked.h"
#include "framework/scope_exit.h"
#include "server/names/name_registry.h"

namespace zeltv {

// The target's clients, and the clean-up after those that have gone. A client never says goodbye: all that it creates
// is recorded with its owner, and the toolkit's resource server reports when an owner is no more. The lists are guarded
// by the target's lock; the resource server, which may call into a client, is called without it.
class CConnections : public IZelTitleServerTargetConnect,
                     public IZelResourceServerCallBack,
                     public IZelResourceServerOwnersInfo {
public:
    CConnections(std::recursive_mutex& lock, CRegionList& regions, CNameRegistry& names)
        : m_Lock(lock), m_Regions(regions), m_Names(names) {}

    HRESULT StartResourceServer(IUnknown* target);
    void StopResourceServer();

    // Runs a request that carries a client's resource holder, with the owner to record. No lock is held for the work.
    template <class Work>
    HRESULT InsideOperation(IUnknown* holder, const wchar_t* name, Work work) {
        if (holder == nullptr) {
            return E_POINTER;
        }
        return zel::Guarded([&] {
            ReleaseLostOwners();
            zel::ZelComPtr<IUnknown> operationOwner;
            ZEL_RETURN_IF_NOT_OK(
                m_pResourceServer->BeginOperation(holder, operationOwner.Put(), zel::ZelComBSTR(name).Get()));
            const zel::ScopeExit end([&] { m_pResourceServer->EndOperation(); });
            const OwnerPtr owner(operationOwner);
            return owner ? work(owner) : E_INVALIDARG;
        });
    }

    STDMETHODIMP Connect(IUnknown* pUnkResourceHolder) override;
    STDMETHODIMP GetConnectionCounts(LONG* pClientsCount, LONG* pRegionsCount) override;
    STDMETHODIMP ReleaseLostOwners() override;

    STDMETHODIMP ReleaseOwnerResources(IUnknown* pOwner) override;

    STDMETHODIMP GetOwnersInfo(IZelResourcesOwnersInfoCollection* pCollection) override;

private:
    void CleanUp(const OwnerTest& hasGone);
    std::vector<OwnerPtr> RecordedOwners() const;

    std::recursive_mutex& m_Lock;
    CRegionList& m_Regions;
    CNameRegistry& m_Names;
    zel::ZelComPtr<IZelResourceCallbacksMgr> m_pResourceServer;
    std::vector<OwnerPtr> m_ConnectedOwners;
};

// Adds the owner's description to the collection, unless it has gone.
void ReportOwner(const OwnerPtr& owner, IZelResourcesOwnersInfoCollection& collection);

}  // namespace zeltv
