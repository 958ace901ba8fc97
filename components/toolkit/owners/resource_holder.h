#pragma once

#include <list>

#include "components/toolkit/memory/shared_memory.h"
#include "components/toolkit/peer.h"
#include "framework/com_object.h"

namespace zeltk {

// A client's token of being there. It owns a segment in which the resource servers of this machine see it close, and
// the leases of those that cannot. The object's lock guards the leases and the closing, and is not held over a call.
class CZelResourceHolder : public zel::ZelComObjectRoot<CZelResourceHolder, &CLINFO_ZelResourceHolder>,
                           public IZelResourceHolder,
                           public IZelResourceHolderLink {
public:
    using Interfaces = zel::InterfaceList<IZelResourceHolder, IZelResourceHolderLink>;

    HRESULT FinalConstruct();
    void FinalRelease() { CZelResourceHolder::Close(); }

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Close() override;

    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override;
    STDMETHODIMP KeepLease(IUnknown* pLease) override;

private:
    bool IsOpen() const { return m_Segment.IsMapped() && m_Segment.Header().client != ClientState::kClosed; }

    GUID m_Id{};
    CSharedMemory m_Segment;
    std::list<CPeer> m_Leases;
};

}  // namespace zeltk
