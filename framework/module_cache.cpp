#include "framework/module_cache.h"

#include <algorithm>

#include "framework/module_path.h"
#include "framework/result.h"

namespace zel {

CModuleCache& CModuleCache::Instance() {
    static CModuleCache cache;
    return cache;
}

CModuleCache::Procedure CModuleCache::Find(const char* dll, const char* proc, Search search) {
    const std::lock_guard lock(m_Lock);
    const auto known = std::ranges::find(m_Modules, std::string_view(dll), &CModuleEntry::m_strName);
    if (known != m_Modules.end()) {
        return known->GetProc(proc);
    }

    UniqueModule loaded(search == Search::kSystem ? LoadLibraryExA(dll, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                                  : LoadDllNearModule(GetOwnModuleDirectory(), dll));
    if (!loaded) {
        return nullptr;
    }
    m_Modules.push_back({dll, std::move(loaded), {}});
    return m_Modules.back().GetProc(proc);
}

CModuleCache::Procedure CModuleCache::CModuleEntry::GetProc(const char* proc) {
    const auto known = std::ranges::find(m_lstProcs, std::string_view(proc), &CProcEntry::m_strName);
    if (known != m_lstProcs.end()) {
        return known->m_pfnProc;
    }
    const auto found = reinterpret_cast<Procedure>(GetProcAddress(m_hModule.get(), proc));
    // Without memory to remember it, it is still answered: a string must not be taken for empty, or left unfreed.
    Guarded([&] {
        m_lstProcs.push_back({proc, found});
        return S_OK;
    });
    return found;
}

HMODULE LoadDllNearModule(const std::filesystem::path& directory, const char* name) {
    for (const std::filesystem::path& folder : {directory, directory / "./lib", directory / "../lib"}) {
        if (HMODULE loaded = LoadLibraryExW((folder / name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
            return loaded;
        }
    }
    SetDllDirectoryW(directory.c_str());
    HMODULE loaded = LoadLibraryA(name);
    SetDllDirectoryW(nullptr);
    return loaded;
}

}  // namespace zel
