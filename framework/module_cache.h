#pragma once

#include <windows.h>

#include <filesystem>
#include <list>
#include <mutex>
#include <string>

#include "framework/unique_handle.h"

namespace zel {

// Every function that is bound by name comes through here. A DLL is loaded once and stays until this module is
// unloaded; a DLL that fails to load is tried again, while a missing entry point is remembered. The cache's own lock is
// held across loading and takes no other, so it may be asked with any object lock held.
class CModuleCache {
public:
    template <class Function>
    static Function GetProc(const char* dll, const char* proc) {
        return reinterpret_cast<Function>(Instance().Find(dll, proc, Search::kSystem));
    }

    // The same, but a DLL that is not yet in the cache is looked for next to this module.
    template <class Function>
    static Function GetLocalProc(const char* dll, const char* proc) {
        return reinterpret_cast<Function>(Instance().Find(dll, proc, Search::kNearModule));
    }

private:
    using Procedure = void (*)();
    enum class Search { kSystem, kNearModule };

    struct CProcEntry {
        std::string m_strName;
        Procedure m_pfnProc;
    };

    struct CModuleEntry {
        Procedure GetProc(const char* proc);

        std::string m_strName;
        UniqueModule m_hModule;
        std::list<CProcEntry> m_lstProcs;
    };

    static CModuleCache& Instance();
    Procedure Find(const char* dll, const char* proc, Search search);

    std::mutex m_Lock;
    std::list<CModuleEntry> m_Modules;
};

// Tries the directory, its lib folder, the lib folder beside it, and last the system's search from the directory.
HMODULE LoadDllNearModule(const std::filesystem::path& directory, const char* name);

}  // namespace zel
