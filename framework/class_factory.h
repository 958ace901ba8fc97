#pragma once

#include "framework/com_object.h"

namespace zel {

using IZelClassFactory = IClassFactory;

// The class object of T. It keeps no state, and every request gets a new one.
template <class T>
class ZelComClassFactory : public ZelComObjectRoot<ZelComClassFactory<T>, &CLINFO_NULL>, public IZelClassFactory {
public:
    using Interfaces = InterfaceList<IZelClassFactory>;
    static constexpr bool kFreeThreaded = false;

    static HRESULT GetClassObject(REFIID riid, void** ppv) {
        return ZelComObject<ZelComClassFactory>::CreateInstance(nullptr, riid, ppv);
    }

    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override {
        return ZelComObject<T>::CreateInstance(pOuter, riid, ppv);
    }

    // There is nothing to count: a module never agrees to be unloaded.
    STDMETHODIMP LockServer(BOOL /*fLock*/) override { return S_OK; }
};

// One creatable class of a module.
struct _CLMAP_ENTRY {
    const _CLINFO* record;
    HRESULT (*creator)(REFIID riid, void** ppv);
};

template <class T>
inline constexpr _CLMAP_ENTRY kClassMapEntry{T::kClassRecord, &ZelComClassFactory<T>::GetClassObject};

}  // namespace zel
