#pragma once

#include <list>
#include <memory>
#include <span>

#include "framework/com_bstr.h"
#include "framework/git_wrapper.h"
#include "interfaces/title_interfaces.h"
#include "server/region/owners.h"

namespace zeltv {

// A client's wish that every client region of a name start a callback object, and the way back to that client.
// Registering, fetching and revoking its notification callback can each wait for the client's process. So it is made,
// used and destroyed without the target's lock, and never changes in between.
class RegionCallbackRegistration {
public:
    RegionCallbackRegistration(zel::CGITWrapper table, CNamedRegionCallbackType type, const CLSID& clsid, BSTR initStr,
                               OwnerPtr owner);
    RegionCallbackRegistration(const RegionCallbackRegistration&) = delete;
    RegionCallbackRegistration& operator=(const RegionCallbackRegistration&) = delete;
    ~RegionCallbackRegistration() { m_Table.RevokeInterface(&m_dwCookie); }

    HRESULT KeepNotificationCallback(IUnknown* callback) { return m_Table.RegisterInterface(callback, &m_dwCookie); }
    // What the client makes of the text is not reported.
    HRESULT SendRegionCallbackNotification(BSTR text) const;

    const CNamedRegionCallbackType Type;
    const GUID Id;
    const GUID Clsid;
    const zel::ZelComBSTR InitStr;
    const OwnerPtr Owner;

private:
    zel::CGITWrapper m_Table;
    DWORD m_dwCookie = 0;
};

// A list, so that registrations can be moved out from under the target's lock without allocating.
using Registrations = std::list<std::shared_ptr<const RegionCallbackRegistration>>;

// The list for a client region, in task memory.
HRESULT ListRegistrations(std::span<const Registrations::value_type> registrations, RegionCallbackListEntry** ppList,
                          LONG* pCount);

}  // namespace zeltv
