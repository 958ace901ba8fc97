#pragma once

#include <atomic>
#include <list>

#include "components/toolkit/memory/shared_memory.h"
#include "components/toolkit/owners/holder_image.h"
#include "components/toolkit/peer.h"
#include "framework/com_object.h"

namespace zeltk {

class CZelResourceHolder;

// What a holder registers for the images that it sends, so that the registration holds the link and not the holder,
// whose last release must close it. It passes calls on while the holder lives.
class CZelResourceHolderLink : public zel::ZelComObjectRoot<CZelResourceHolderLink, &zel::CLINFO_NULL>,
                               public IZelResourceHolder,
                               public IZelResourceHolderLink {
public:
    using Interfaces = zel::InterfaceList<IZelResourceHolder, IZelResourceHolderLink>;

    explicit CZelResourceHolderLink(CZelResourceHolder& holder) : m_pHolder(&holder) {}
    // Waits for the calls under way.
    void Detach();

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Close() override;

    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override;
    STDMETHODIMP KeepLease(IUnknown* pLease) override;

private:
    CZelResourceHolder* m_pHolder;
};

// A client's token of being there. It owns a segment in which the resource servers of this machine see it close, and
// the leases of those that cannot. To another process of its machine it goes as an image. The object's lock guards the
// leases, the link and the closing, and is not held over a call.
class CZelResourceHolder : public zel::ZelComObjectRoot<CZelResourceHolder, &CLINFO_ZelResourceHolder>,
                           public IZelResourceHolder,
                           public IZelResourceHolderLink,
                           public IMarshal {
public:
    using Interfaces = zel::InterfaceList<IZelResourceHolder, IZelResourceHolderLink, IMarshal>;

    HRESULT FinalConstruct();
    void FinalRelease() { CZelResourceHolder::Close(); }

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Close() override;

    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override;
    STDMETHODIMP KeepLease(IUnknown* pLease) override;

    // Every context but another process of this machine is left to the free-threaded marshaler.
    STDMETHODIMP GetUnmarshalClass(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                   CLSID* pCid) override;
    STDMETHODIMP GetMarshalSizeMax(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                   DWORD* pSize) override;
    STDMETHODIMP MarshalInterface(IStream* pStm, REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext,
                                  DWORD mshlflags) override;
    STDMETHODIMP UnmarshalInterface(IStream* pStm, REFIID riid, void** ppv) override;
    STDMETHODIMP ReleaseMarshalData(IStream* pStm) override;
    STDMETHODIMP DisconnectObject(DWORD dwReserved) override;

private:
    // Its own word, since any process of the session may write the segment.
    bool IsOpen() const { return m_Segment.IsMapped() && !m_bClosed; }
    HRESULT MakeImage(HolderImage& image);
    HRESULT Marshaler(zel::ZelComPtr<IMarshal>& marshaler) const;

    GUID m_Id{};
    CSharedMemory m_Segment;
    std::atomic<bool> m_bClosed = false;
    std::list<CPeer> m_Leases;
    // Registered on the first image, and revoked when the holder closes.
    zel::ObjectPtr<CZelResourceHolderLink> m_pLink;
    CLinkRegistration m_LinkRegistration;
};

}  // namespace zeltk
