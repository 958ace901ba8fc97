#pragma once

#include <guiddef.h>

namespace zel {

// The constant description of a COM class, for registration and for the in-process loader.
struct _CLINFO {
    CLSID clsid;
    const char* pszLibrary;  // For the reader only: a class is always loaded from the DLL registered for it.
    const char* pszName;
};

inline constexpr _CLINFO CLINFO_NULL{{}, "", ""};

}  // namespace zel
