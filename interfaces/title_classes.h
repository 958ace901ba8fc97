#pragma once

#include "interfaces/class_record.h"
#include "interfaces/title_interfaces.h"

// The classes of ZelTavrix.dll. The first three are creatable from outside; the library alone makes the others.
namespace zeltv {

inline constexpr const char* kLibraryName = "ZelTavrix";

inline constexpr zel::_CLINFO CLINFO_ZelTitleTarget{CLSID_ZelTitleTarget, kLibraryName, "ZelTitleTarget"};
inline constexpr zel::_CLINFO CLINFO_ZelTitleServerTarget{CLSID_ZelTitleServerTarget, kLibraryName,
                                                          "ZelTitleServerTarget"};
inline constexpr zel::_CLINFO CLINFO_ZelTitleTargetVekHelper{CLSID_ZelTitleTargetVekHelper, kLibraryName,
                                                             "ZelTitleTargetVekHelper"};
inline constexpr zel::_CLINFO CLINFO_ZelTitleRegion{CLSID_ZelTitleRegion, kLibraryName, "ZelTitleRegion"};
inline constexpr zel::_CLINFO CLINFO_ZelTitleServerRegion{CLSID_ZelTitleServerRegion, kLibraryName,
                                                          "ZelTitleServerRegion"};
inline constexpr zel::_CLINFO CLINFO_TitleServerTargetROTHolder{CLSID_TitleServerTargetROTHolder, kLibraryName,
                                                                "TitleServerTargetROTHolder"};

}  // namespace zeltv
