#pragma once

#include <filesystem>

#include "framework/module_path.h"

namespace zeltest {

inline std::filesystem::path LibraryPath() {
    return zel::GetOwnModuleDirectory() / "ZelTavrix.dll";
}

}  // namespace zeltest
