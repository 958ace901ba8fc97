#include "components/toolkit/owners/resource_owner.h"

#include <utility>

namespace zeltk {
namespace {

// What a holder on another machine keeps of its owner. Should the holder's process die, COM releases the lease once
// it has missed that machine's pings.
class CZelResourceLease : public zel::ZelComObjectRoot<CZelResourceLease, &zel::CLINFO_NULL>, public IZelResourceLease {
public:
    using Interfaces = zel::InterfaceList<IZelResourceLease>;

    explicit CZelResourceLease(std::shared_ptr<std::atomic<bool>> gone) : m_pGone(std::move(gone)) {}

    void FinalRelease() { *m_pGone = true; }

    STDMETHODIMP End() override {
        *m_pGone = true;
        return S_OK;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_pGone;
};

}  // namespace

CZelResourceOwner::CZelResourceOwner(OwnerInfo info, const CProcessIdentity& process,
                                     std::shared_ptr<const CWatchedProcess> watched)
    : m_Info(std::move(info)), m_Process(process), m_pProcess(std::move(watched)) {}

HRESULT CZelResourceOwner::Follow(IZelResourceHolderLink& holder) {
    if (m_pProcess && m_HolderSegment.Open(CSharedName(SharedKind::kHolder, Id()), 0) == S_OK) {
        return S_OK;
    }
    zel::ObjectPtr<CZelResourceLease> lease;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(lease, m_pGone));
    return holder.KeepLease(lease->GetControllingUnknown());
}

STDMETHODIMP CZelResourceOwner::IsSameOwner(IUnknown* pOwner) {
    const zel::ZelComPtr<IZelResourceOwner> other(pOwner);
    GUID id{};
    return other && other->GetOwnerInfo(&id, nullptr, nullptr, nullptr) == S_OK && id == Id() ? S_OK : S_FALSE;
}

STDMETHODIMP CZelResourceOwner::GetOwnerInfo(GUID* pId, BSTR* pProgram, ULONG* pProcessId, BSTR* pName) {
    const std::lock_guard lock(*this);
    return m_Info.CopyTo(pId, pProgram, pProcessId, pName);
}

STDMETHODIMP CZelResourceOwner::SetName(BSTR Name) {
    return zel::Guarded([&] {
        const std::lock_guard lock(*this);
        m_Info.name = zel::ZelComBSTR::CopyOf(Name);
        return S_OK;
    });
}

STDMETHODIMP_(LONG) CZelResourceOwner::IsReleased() {
    if (*m_pGone) {
        return 1;
    }
    const std::lock_guard lock(*this);
    const bool closed = m_HolderSegment.IsMapped() && m_HolderSegment.Header().client == ClientState::kClosed;
    if (closed || (m_pProcess && m_pProcess->HasEnded())) {
        *m_pGone = true;
        m_HolderSegment.Close();
    }
    return *m_pGone ? 1 : 0;
}

}  // namespace zeltk
