#pragma once

#include <ZelTavrix.h>

#include "framework/com_ptr.h"

// What the board and the player have in common: the class under which they meet, and calls that must succeed.
namespace example {

// A board serves one of the manager classes of the type library. This one stands for video with straight alpha.
inline constexpr CLSID kBoardClass = CLSID_ZelmoTitleNoPremultTargetMgr_;

// Throws std::runtime_error with the call's name and result. S_FALSE counts too: it often means a refusal.
void Check(HRESULT result, const char* call);

template <class Interface>
zel::ZelComPtr<Interface> Create(REFCLSID clsid) {
    zel::ZelComPtr<Interface> object;
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.PutVoid()),
          "CoCreateInstance");
    return object;
}

template <class Interface, class Source>
zel::ZelComPtr<Interface> As(const Source& object) {
    zel::ZelComPtr<Interface> other;
    Check(zel::Query(object, other), "QueryInterface");
    return other;
}

}  // namespace example
