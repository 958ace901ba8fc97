#include "components/toolkit/owners/resource_holder.h"

#include <array>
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

}  // namespace

HRESULT CZelResourceHolder::FinalConstruct() {
    m_Id = zel::OsCreateGuid();
    return m_Id == GUID{} ? E_OUTOFMEMORY : m_Segment.Create(CSharedName(SharedKind::kHolder, m_Id), 0);
}

STDMETHODIMP CZelResourceHolder::Close() {
    std::list<CPeer> leases;
    {
        const std::lock_guard lock(*this);
        if (!IsOpen()) {
            return S_FALSE;
        }
        m_Segment.Header().client = ClientState::kClosed;
        leases.swap(m_Leases);
    }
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
