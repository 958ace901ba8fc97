#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/com_object.h"
#include "framework/module_path.h"
#include "framework/os_services.h"
#include "framework/registration.h"
#include "tests/support/scene.h"

namespace zeltest {

using Events = std::vector<std::string>;

// Registers ReportingCallback.dll for region names and collects what its objects report. Its lock guards the events.
class CCallbackListener : public zel::ZelComObjectRoot<CCallbackListener, &zel::CLINFO_NULL>,
                          public IZelTitleNamedRegionsNotificationCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleNamedRegionsNotificationCallback>;

    // Runs inside the call that the object reports.
    std::function<void(const std::string& event)> onEvent;

    HRESULT FinalConstruct() {
        const std::string path = (zel::GetOwnModuleDirectory() / "ReportingCallback.dll").string();
        return zel::RegisterInprocClass(zel::GuidToString(m_Class).c_str(), "ReportingCallback", path.c_str());
    }
    // A board may hold on to the listener for longer than the test lasts, so the test says when.
    void UnregisterClass() const { zel::UnregisterClsid(zel::GuidToString(m_Class).c_str()); }

    void Register(const Client& client, const std::wstring& name, CNamedRegionCallbackType type,
                  const std::wstring& initText) {
        Require(client.As<IZelTitleNamedRegionsCallbacks>()->CreateRegionCallback(
                    Bstr(name), type, &m_Class, nullptr, GetControllingUnknown(), Bstr(initText)),
                "CreateRegionCallback");
    }

    // What was reported since the last time.
    Events Take() {
        const std::scoped_lock guard(*this);
        return std::exchange(m_Events, {});
    }

    STDMETHODIMP SendRegionCallbackNotification(BSTR text) override {
        const std::wstring_view wide = zel::TextOf(text);
        const std::string event(wide.begin(), wide.end());
        const std::scoped_lock guard(*this);
        m_Events.push_back(event);
        if (onEvent) {
            onEvent(event);
        }
        return S_OK;
    }

private:
    CLSID m_Class = zel::OsCreateGuid();
    Events m_Events;
};

}  // namespace zeltest
