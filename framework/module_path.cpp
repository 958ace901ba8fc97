#include "framework/module_path.h"

#include <array>

namespace zel {

HMODULE GetOwnModuleHandle(const char* address) {
    static const char kInsideThisModule = 0;
    HMODULE found = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       address != nullptr ? address : &kInsideThisModule, &found);
    return found;
}

std::filesystem::path GetOwnModulePath(const char* address) {
    std::array<wchar_t, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameW(GetOwnModuleHandle(address), path.data(), MAX_PATH);
    return length < MAX_PATH ? path.data() : L"";
}

std::filesystem::path GetOwnModuleDirectory(const std::filesystem::path& given) {
    return given.empty() ? GetOwnModulePath().remove_filename() : given;
}

}  // namespace zel
