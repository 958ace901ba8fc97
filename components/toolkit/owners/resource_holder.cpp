#include "components/toolkit/owners/resource_holder.h"

#include <array>
#include <optional>
#include <string_view>

#include "components/toolkit/watching/process.h"
#include "framework/com_bstr.h"
#include "framework/os_services.h"

namespace zeltk {
namespace {

zel::ZelComBSTR GetProgramFileName() {
    std::array<wchar_t, 4 * MAX_PATH> buffer{};
    const std::wstring_view path(buffer.data(), GetModuleFileNameW(nullptr, buffer.data(), buffer.size()));
    return zel::ZelComBSTR(path.substr(path.find_last_of(L"\\/") + 1));
}

// Only a process of this machine can read an image. A registration in a table is made for every kind of process.
bool SendsImage(DWORD dwDestContext, DWORD mshlflags) {
    return dwDestContext == MSHCTX_LOCAL && mshlflags == MSHLFLAGS_NORMAL;
}

}  // namespace

void CZelResourceHolderLink::Detach() {
    const std::lock_guard lock(*this);
    m_pHolder = nullptr;
}

STDMETHODIMP CZelResourceHolderLink::Close() {
    const std::lock_guard lock(*this);
    return m_pHolder != nullptr ? m_pHolder->Close() : S_FALSE;
}

STDMETHODIMP CZelResourceHolderLink::Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) {
    const std::lock_guard lock(*this);
    return m_pHolder != nullptr ? m_pHolder->Identify(pId, pProcess, pProgram) : E_UNEXPECTED;
}

STDMETHODIMP CZelResourceHolderLink::KeepLease(IUnknown* pLease) {
    const std::lock_guard lock(*this);
    return m_pHolder != nullptr ? m_pHolder->KeepLease(pLease) : E_UNEXPECTED;
}

HRESULT CZelResourceHolder::FinalConstruct() {
    m_Id = zel::OsCreateGuid();
    return m_Id == GUID{} ? E_OUTOFMEMORY : m_Segment.Create(CSharedName(SharedKind::kHolder, m_Id), 0);
}

STDMETHODIMP CZelResourceHolder::Close() {
    std::list<CPeer> leases;
    zel::ObjectPtr<CZelResourceHolderLink> link;
    std::optional<CLinkRegistration> registration;
    {
        const std::lock_guard lock(*this);
        if (!IsOpen()) {
            return S_FALSE;
        }
        m_bClosed = true;
        m_Segment.Header().client = ClientState::kClosed;
        leases.swap(m_Leases);
        link = std::move(m_pLink);
        registration.emplace(std::move(m_LinkRegistration));
    }
    if (link) {
        link->Detach();
    }
    registration.reset();
    for (const CPeer& peer : leases) {
        if (zel::ZelComPtr<IZelResourceLease> lease; peer.Fetch(lease) == S_OK) {
            lease->End();
        }
    }
    return S_OK;
}

STDMETHODIMP CZelResourceHolder::Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) {
    if (zel::AnyNull(pId, pProcess, pProgram)) {
        return E_POINTER;
    }
    *pId = m_Id;
    *pProcess = GetOwnProcessIdentity();
    *pProgram = nullptr;
    if (!IsOpen()) {
        return E_UNEXPECTED;
    }
    return zel::Guarded([&] { return zel::Answer(pProgram, GetProgramFileName().Detach()); });
}

STDMETHODIMP CZelResourceHolder::KeepLease(IUnknown* pLease) {
    return zel::Guarded([&] {
        std::list<CPeer> added(1);
        ZEL_RETURN_IF_NOT_OK(added.front().Attach(pLease));
        const std::lock_guard lock(*this);
        if (!IsOpen()) {
            return E_UNEXPECTED;
        }
        m_Leases.splice(m_Leases.end(), added);
        return S_OK;
    });
}

}  // namespace zeltk

namespace zeltk {

STDMETHODIMP CZelResourceHolder::GetUnmarshalClass(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext,
                                                   DWORD mshlflags, CLSID* pCid) {
    if (SendsImage(dwDestContext, mshlflags)) {
        return zel::Answer(pCid, CLINFO_ZelResourceHolderImage.clsid);
    }
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->GetUnmarshalClass(riid, pv, dwDestContext, pvDestContext, mshlflags, pCid);
}

STDMETHODIMP CZelResourceHolder::GetMarshalSizeMax(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext,
                                                   DWORD mshlflags, DWORD* pSize) {
    if (SendsImage(dwDestContext, mshlflags)) {
        HolderImage image;
        ZEL_RETURN_IF_NOT_OK(MakeImage(image));
        return zel::Answer(pSize, image.Size());
    }
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->GetMarshalSizeMax(riid, pv, dwDestContext, pvDestContext, mshlflags, pSize);
}

STDMETHODIMP CZelResourceHolder::MarshalInterface(IStream* pStm, REFIID riid, void* pv, DWORD dwDestContext,
                                                  void* pvDestContext, DWORD mshlflags) {
    if (pStm == nullptr) {
        return E_POINTER;
    }
    if (SendsImage(dwDestContext, mshlflags)) {
        HolderImage image;
        ZEL_RETURN_IF_NOT_OK(MakeImage(image));
        return image.Write(*pStm);
    }
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->MarshalInterface(pStm, riid, pv, dwDestContext, pvDestContext, mshlflags);
}

STDMETHODIMP CZelResourceHolder::UnmarshalInterface(IStream* pStm, REFIID riid, void** ppv) {
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->UnmarshalInterface(pStm, riid, ppv);
}

STDMETHODIMP CZelResourceHolder::ReleaseMarshalData(IStream* pStm) {
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->ReleaseMarshalData(pStm);
}

STDMETHODIMP CZelResourceHolder::DisconnectObject(DWORD dwReserved) {
    zel::ZelComPtr<IMarshal> marshaler;
    ZEL_RETURN_IF_NOT_OK(Marshaler(marshaler));
    return marshaler->DisconnectObject(dwReserved);
}

// A closed holder sends no link, and its image answers as the holder would.
HRESULT CZelResourceHolder::MakeImage(HolderImage& image) {
    return zel::Guarded([&] {
        image.id = m_Id;
        image.process = GetOwnProcessIdentity();
        image.program = GetProgramFileName().View();
        const std::lock_guard lock(*this);
        if (!IsOpen()) {
            return S_OK;
        }
        if (!m_pLink) {
            zel::ObjectPtr<CZelResourceHolderLink> link;
            ZEL_RETURN_IF_NOT_OK(zel::CreateObject(link, *this));
            ZEL_RETURN_IF_NOT_OK(m_LinkRegistration.Make(*link->GetControllingUnknown()));
            m_pLink = std::move(link);
        }
        image.link = m_LinkRegistration.Bytes();
        return S_OK;
    });
}

HRESULT CZelResourceHolder::Marshaler(zel::ZelComPtr<IMarshal>& marshaler) const {
    return QueryMarshaler(IID_IMarshal, marshaler.PutVoid()) ? S_OK : E_NOINTERFACE;
}

}  // namespace zeltk
