#pragma once

#include <atomic>
#include <memory>

#include "components/toolkit/memory/shared_memory.h"
#include "components/toolkit/owners/owner_info.h"
#include "components/toolkit/watching/process.h"
#include "framework/com_object.h"

namespace zeltk {

// Stands for one resource holder in the board's process. It keeps no pointer to the holder: it sees the holder close
// through shared memory and its process end through a watch list, or else by the end of a lease. Once it has seen the
// holder go it lets go of the holder's segment, since a region may keep it for as long as its client lives. The
// object's lock guards the name and the segment, and no other lock is taken under it.
class CZelResourceOwner : public zel::ZelComObjectRoot<CZelResourceOwner, &zel::CLINFO_NULL>, public IZelResourceOwner {
public:
    using Interfaces = zel::InterfaceList<IZelResourceOwner>;

    // The watched process is null when it cannot be watched from here.
    CZelResourceOwner(OwnerInfo info, const CProcessIdentity& process, std::shared_ptr<const CWatchedProcess> watched);

    // Arranges to learn of the holder's departure, which may take a call to it. It comes before any other use.
    HRESULT Follow(IZelResourceHolderLink& holder);
    const GUID& Id() const { return m_Info.id; }
    bool IsOf(const CProcessIdentity& process) const {
        return process.Id == m_Process.Id && process.StartTime == m_Process.StartTime;
    }
    bool IsOfSameProcess(const CZelResourceOwner& other) const { return other.IsOf(m_Process); }

    STDMETHODIMP IsSameOwner(IUnknown* pOwner) override;
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP GetOwnerInfo(GUID* pId, BSTR* pProgram, ULONG* pProcessId, BSTR* pName) override;
    STDMETHODIMP SetName(BSTR Name) override;
    STDMETHODIMP Reserved7() override { return E_NOTIMPL; }
    STDMETHODIMP_(LONG) IsReleased() override;

private:
    OwnerInfo m_Info;
    const CProcessIdentity m_Process;
    std::shared_ptr<const CWatchedProcess> m_pProcess;
    CSharedMemory m_HolderSegment;  // Until the holder is seen to have gone.
    // A lease sets it too, and may outlive the owner. Once set it stays so, whatever the client writes.
    std::shared_ptr<std::atomic<bool>> m_pGone = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace zeltk
