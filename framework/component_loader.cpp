#include "framework/component_loader.h"

#include "framework/module_cache.h"

namespace zel {

HRESULT CreateFromDll(const std::string& path, REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv) {
    const auto getClassObject = CModuleCache::GetProc<LPFNGETCLASSOBJECT>(path.c_str(), "DllGetClassObject");
    if (getClassObject == nullptr) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    ZelComPtr<IClassFactory> factory;
    ZEL_RETURN_IF_NOT_OK(getClassObject(clsid, IID_IClassFactory, factory.PutVoid()));
    return factory->CreateInstance(pOuter, riid, ppv);
}

}  // namespace zel
