#pragma once

#include <objbase.h>

// The entry points of the generated proxy/stub that a DLL links in. The DLL's own entry points pass on to them.
extern "C" {
BOOL WINAPI ProxyDllMain(HINSTANCE module, DWORD reason, void* reserved);
HRESULT WINAPI ProxyDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT WINAPI ProxyDllCanUnloadNow();
HRESULT WINAPI ProxyDllRegisterServer();
HRESULT WINAPI ProxyDllUnregisterServer();
}

namespace zel {

struct MergedProxy {
    decltype(&ProxyDllMain) dllMain;
    decltype(&ProxyDllGetClassObject) getClassObject;
    decltype(&ProxyDllCanUnloadNow) canUnloadNow;
    decltype(&ProxyDllRegisterServer) registerServer;
    decltype(&ProxyDllUnregisterServer) unregisterServer;
};

// Only a DLL that names this needs a proxy/stub to link.
inline constexpr MergedProxy kMergedProxy{ProxyDllMain, ProxyDllGetClassObject, ProxyDllCanUnloadNow,
                                          ProxyDllRegisterServer, ProxyDllUnregisterServer};

}  // namespace zel
