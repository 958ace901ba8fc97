#pragma once

#include <span>

#include "framework/class_factory.h"
#include "interfaces/merged_proxy.h"

namespace zel {

enum class TypeLibrary { kNone, kEmbedded };

// What a DLL's four exports do, given its class map. It is constant, so any thread may call it.
class ZelComModule {
public:
    constexpr explicit ZelComModule(std::span<const _CLMAP_ENTRY> classMap, const MergedProxy* proxy = nullptr,
                                    TypeLibrary typeLibrary = TypeLibrary::kNone)
        : m_ClassMap(classMap), m_pProxy(proxy), m_TypeLibrary(typeLibrary) {}

    // Loading starts no thread and makes no COM call.
    BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved) const;
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const;
    // Never S_OK: objects are not counted, so the DLL stays until its process ends.
    HRESULT DllCanUnloadNow() const;
    // Both stop at the first failure and leave what is already done.
    HRESULT DllRegisterServer() const;
    HRESULT DllUnregisterServer() const;

    // The class keys alone.
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;

private:
    std::span<const _CLMAP_ENTRY> m_ClassMap;
    const MergedProxy* m_pProxy;
    TypeLibrary m_TypeLibrary;
};

}  // namespace zel
