// ZelTavrix.dll as COM sees it: the creatable classes, the merged proxy/stub and the type library behind four exports.

#include <array>

#include "framework/com_module.h"
#include "interfaces/merged_proxy.h"

namespace {

// Classes are registered and unregistered in this order.
constexpr std::array<zel::_CLMAP_ENTRY, 0> CLMAP{};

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
