#pragma once

#include <string>
#include <utility>
#include <vector>

#include "components/toolkit/memory/shared_memory.h"
#include "framework/com_object.h"

namespace zeltk {

// What a resource holder sends of itself to another process of its machine: who it is, and a registration of its link
// that the receiver may unmarshal as often as it needs, or never. A resource server so learns who the holder is with no
// call to the holder's process, and a client that is killed during a request leaves the server no proxy to call.
struct HolderImage {
    GUID id{};
    CProcessIdentity process{};
    std::wstring program;
    std::vector<BYTE> link;  // Empty once the holder is closed.

    ULONG Size() const;
    HRESULT Write(IStream& stream) const;
    HRESULT Read(IStream& stream);
};

// The registration of a holder's link that its images carry, for processes of this machine. It is made in the
// multithreaded apartment, which it keeps until it is revoked, so that an image that any thread sends can carry it.
class CLinkRegistration {
public:
    CLinkRegistration() = default;
    CLinkRegistration(CLinkRegistration&& other) noexcept
        : m_Bytes(std::move(other.m_Bytes)), m_MtaUsage(std::exchange(other.m_MtaUsage, nullptr)) {}
    CLinkRegistration& operator=(CLinkRegistration&&) = delete;
    ~CLinkRegistration() { Revoke(); }

    HRESULT Make(IUnknown& link);
    void Revoke();

    bool IsMade() const { return !m_Bytes.empty(); }
    const std::vector<BYTE>& Bytes() const { return m_Bytes; }

private:
    std::vector<BYTE> m_Bytes;
    CO_MTA_USAGE_COOKIE m_MtaUsage = nullptr;
};

// A holder of another process, made where its image is unmarshalled. It answers Identify itself, as the holder would,
// and passes every other call to the holder through its link. Nothing in it changes, so any thread may use it.
class CZelResourceHolderImage : public zel::ZelComObjectRoot<CZelResourceHolderImage, &CLINFO_ZelResourceHolderImage>,
                                public IZelResourceHolder,
                                public IZelResourceHolderLink,
                                public IZelResourceHolderImage,
                                public IMarshal {
public:
    using Interfaces =
        zel::InterfaceList<IZelResourceHolder, IZelResourceHolderLink, IZelResourceHolderImage, IMarshal>;
    // It is its own marshaler.
    static constexpr bool kFreeThreaded = false;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Close() override;

    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override;
    STDMETHODIMP KeepLease(IUnknown* pLease) override;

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
    // A proxy to the holder's link: it calls the holder's process.
    template <class Interface>
    HRESULT FetchHolder(zel::ZelComPtr<Interface>& holder) const;
    // Another machine cannot read an image, so a proxy to the holder goes there instead.
    template <class Call>
    HRESULT ThroughProxy(REFIID riid, const Call& call) const;
    bool IsClosed() const;

    HolderImage m_Image;
    CSharedMemory m_HolderSegment;
};

}  // namespace zeltk
