// ZelToolkit.dll as COM sees it: the creatable classes and the merged proxy/stub behind four exports.

#include <array>

#include "components/toolkit/block/client_shared_ram_mgr.h"
#include "components/toolkit/block/server_shared_ram_mgr.h"
#include "components/toolkit/fifo/client_fifo_mgr.h"
#include "components/toolkit/fifo/server_fifo_mgr.h"
#include "components/toolkit/memory/locked_memory.h"
#include "components/toolkit/owners/owners_info_collection.h"
#include "components/toolkit/owners/resource_callbacks_mgr.h"
#include "components/toolkit/owners/resource_holder.h"
#include "framework/com_module.h"
#include "interfaces/merged_proxy.h"

namespace {

constexpr std::array CLMAP{
    zel::kClassMapEntry<zeltk::CZelRAMClientFifoMgr>,
    zel::kClassMapEntry<zeltk::CZelClientSharedRAMMgr>,
    zel::kClassMapEntry<zeltk::CZelResourceHolder>,
    zel::kClassMapEntry<zeltk::CZelRAMServerFifoMgr>,
    zel::kClassMapEntry<zeltk::CZelServerSharedRAMMgr>,
    zel::kClassMapEntry<zeltk::CZelResourceCallbacksMgr>,
    zel::kClassMapEntry<zeltk::CZelResourcesOwnersInfoCollection>,
    zel::kClassMapEntry<zeltk::CZelLockedMemory>,
};

constexpr zel::MergedProxy kProxy{ProxyDllGetClassObject, ProxyDllCanUnloadNow, ProxyDllRegisterServer,
                                  ProxyDllUnregisterServer};

constexpr zel::ZelComModule kModule(CLMAP, &kProxy);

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
