#pragma once

#include <windows.h>

#include <filesystem>

namespace zel {

// The module that holds the address, or the one that this code is linked into.
HMODULE GetOwnModuleHandle(const char* address = nullptr);

// Empty when the path does not fit MAX_PATH: a path cut short would name another file.
std::filesystem::path GetOwnModulePath(const char* address = nullptr);

// The given path unless it is empty, else this module's folder with its trailing separator.
std::filesystem::path GetOwnModuleDirectory(const std::filesystem::path& given = {});

}  // namespace zel
