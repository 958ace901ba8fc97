#pragma once

#include <string>

#include "framework/com_ptr.h"
#include "framework/guid_text.h"
#include "framework/registration.h"
#include "framework/result.h"

namespace zel {

HRESULT CreateFromDll(const std::string& path, REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv);

// Creates an object straight from the DLL that is registered for its class, on the calling thread and without COM's
// activation, so that no proxy can come between it and its owner. A class that is not registered leaves `out` alone.
template <class T>
HRESULT CreateFromDllByClsid(ZelComPtr<T>& out, REFCLSID clsid, IUnknown* pOuter = nullptr) {
    return Guarded([&] {
        const std::string path = GetInprocServerPath(GuidToString(clsid).c_str());
        return path.empty() ? kFileNotFound : CreateFromDll(path, clsid, pOuter, __uuidof(T), out.PutVoid());
    });
}

}  // namespace zel
