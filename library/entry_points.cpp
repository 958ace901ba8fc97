// ZelTavrix.dll as COM sees it: the creatable classes, the merged proxy/stub and the type library behind four exports.

#include <array>

#include "client/target/client_target.h"
#include "client/target/connect_component.h"
#include "framework/com_module.h"
#include "interfaces/merged_proxy.h"
#include "server/target/server_target.h"

namespace {

// Classes are registered and unregistered in this order.
constexpr std::array CLMAP{
    zel::kClassMapEntry<zeltv::CZelTitleTarget>,
    zel::kClassMapEntry<zeltv::CZelTitleServerTarget>,
    zel::kClassMapEntry<zeltv::CZelTitleTargetVekHelper>,
};

constexpr zel::MergedProxy kProxy{ProxyDllGetClassObject, ProxyDllCanUnloadNow, ProxyDllRegisterServer,
                                  ProxyDllUnregisterServer};

constexpr zel::ZelComModule kModule(CLMAP, &kProxy, zel::TypeLibrary::kEmbedded);

}  // namespace

// The proxy/stub keeps the module handle, to register its path. Loading starts no thread and makes no COM call.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    ProxyDllMain(module, reason, reserved);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return kModule.DllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() {
    return kModule.DllCanUnloadNow();
}

STDAPI DllRegisterServer() {
    return kModule.DllRegisterServer();
}

STDAPI DllUnregisterServer() {
    return kModule.DllUnregisterServer();
}
