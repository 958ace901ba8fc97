#include "framework/com_module.h"

#include <olectl.h>

#include "framework/guid_text.h"
#include "framework/registration.h"

namespace zel {
namespace {

// The runtime allocates the guard of all local statics when the first one is reached, and crashes if it cannot. So
// the first one is reached while the DLL is loaded.
[[maybe_unused]] const DWORD kLoadingThread = [] {
    static const DWORD firstLocalStatic = GetCurrentThreadId();
    return firstLocalStatic;
}();

}  // namespace

BOOL ZelComModule::DllMain(HINSTANCE module, DWORD reason, void* reserved) const {
    // The proxy/stub keeps the module handle, to register its path.
    if (m_pProxy != nullptr) {
        m_pProxy->dllMain(module, reason, reserved);
    }
    return TRUE;
}

HRESULT ZelComModule::DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (m_pProxy != nullptr && m_pProxy->getClassObject(rclsid, riid, ppv) == S_OK) {
        return S_OK;
    }
    *ppv = nullptr;
    for (const _CLMAP_ENTRY& entry : m_ClassMap) {
        if (entry.record->clsid == rclsid) {
            return entry.creator(riid, ppv);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ZelComModule::DllCanUnloadNow() const {
    if (m_pProxy != nullptr) {
        ZEL_RETURN_IF_NOT_OK(m_pProxy->canUnloadNow());
    }
    return S_FALSE;
}

HRESULT ZelComModule::DllRegisterServer() const {
    return Guarded([&] {
        ZEL_RETURN_IF_FAILED(RegisterServer());
        if (m_TypeLibrary == TypeLibrary::kEmbedded) {
            ZEL_RETURN_IF_FAILED(RegisterOwnTypeLib());
        }
        return m_pProxy != nullptr ? m_pProxy->registerServer() : S_OK;
    });
}

HRESULT ZelComModule::DllUnregisterServer() const {
    return Guarded([&] {
        ZEL_RETURN_IF_FAILED(UnregisterServer());
        if (m_TypeLibrary == TypeLibrary::kEmbedded) {
            ZEL_RETURN_IF_FAILED(UnregisterOwnTypeLib());
        }
        if (m_pProxy == nullptr) {
            return S_OK;
        }
        // Removing the type library takes some of the proxy's keys with it, and removing what is missing would fail.
        ZEL_RETURN_IF_FAILED(m_pProxy->registerServer());
        return m_pProxy->unregisterServer();
    });
}

HRESULT ZelComModule::RegisterServer() const {
    const std::string path = GetOwnRegistryPath();
    if (path.empty()) {
        return SELFREG_E_CLASS;
    }
    for (const _CLMAP_ENTRY& entry : m_ClassMap) {
        const std::string clsid = GuidToString(entry.record->clsid);
        // An earlier version may have left other values and subkeys.
        UnregisterClsid(clsid.c_str());
        if (RegisterInprocClass(clsid.c_str(), entry.record->pszName, path.c_str()) != S_OK) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

HRESULT ZelComModule::UnregisterServer() const {
    for (const _CLMAP_ENTRY& entry : m_ClassMap) {
        if (UnregisterClsid(GuidToString(entry.record->clsid).c_str()) != S_OK) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

}  // namespace zel
