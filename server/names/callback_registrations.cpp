#include "server/names/callback_registrations.h"

#include <utility>
#include <vector>

#include "framework/os_services.h"
#include "framework/result.h"

namespace zeltv {

RegionCallbackRegistration::RegionCallbackRegistration(zel::CGITWrapper table, CNamedRegionCallbackType type,
                                                       const CLSID& clsid, BSTR initStr, OwnerPtr owner)
    : Type(type),
      Id(zel::OsCreateGuid()),
      Clsid(clsid),
      InitStr(zel::ZelComBSTR::CopyOf(initStr)),
      Owner(std::move(owner)),
      m_Table(std::move(table)) {}

HRESULT RegionCallbackRegistration::SendRegionCallbackNotification(BSTR text) const {
    zel::ZelComPtr<IZelTitleNamedRegionsNotificationCallback> callback;
    ZEL_RETURN_IF_NOT_OK(m_Table.GetInterface(m_dwCookie, callback));
    callback->SendRegionCallbackNotification(text);
    return S_OK;
}

// Made after the target's lock, so any shortage of memory is answered here.
HRESULT ListRegistrations(std::span<const Registrations::value_type> registrations, RegionCallbackListEntry** ppList,
                          LONG* pCount) {
    return zel::Guarded([&] {
        // All are copied first: a callback object that was started without its text could not tell that it is missing.
        std::vector<zel::ZelComBSTR> texts;
        for (const auto& registration : registrations) {
            texts.push_back(registration->InitStr);
        }
        auto* entries = static_cast<RegionCallbackListEntry*>(zel::OsTaskMemAlloc(texts.size() * sizeof **ppList));
        if (entries == nullptr) {
            return E_OUTOFMEMORY;
        }
        LONG count = 0;
        for (const auto& registration : registrations) {
            entries[count] = {registration->Type, registration->Id, registration->Clsid, texts[count].Detach()};
            ++count;
        }
        *ppList = entries;
        *pCount = count;
        return S_OK;
    });
}

}  // namespace zeltv
