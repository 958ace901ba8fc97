#include "framework/exports/exports.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    return zel::kModule.DllMain(module, reason, reserved);
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return zel::kModule.DllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() {
    return zel::kModule.DllCanUnloadNow();
}

STDAPI DllRegisterServer() {
    return zel::kModule.DllRegisterServer();
}

STDAPI DllUnregisterServer() {
    return zel::kModule.DllUnregisterServer();
}
