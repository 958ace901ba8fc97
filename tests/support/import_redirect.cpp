#include "tests/support/import_redirect.h"

#include <cstring>
#include <stdexcept>

namespace zeltest {

void** CImportRedirect::FindSlot(const wchar_t* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(dll));
    if (base == nullptr) {
        throw std::runtime_error("The DLL whose import is to be redirected is not loaded");
    }
    const auto* headers =
        reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* from = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports); from->Name != 0; ++from) {
        auto** slot = reinterpret_cast<void**>(base + from->FirstThunk);
        for (auto* name = reinterpret_cast<ULONGLONG*>(base + from->OriginalFirstThunk); *name != 0; ++name, ++slot) {
            // The name follows a two-byte hint.
            if (!IMAGE_SNAP_BY_ORDINAL(*name) &&
                std::strcmp(reinterpret_cast<char*>(base + *name + sizeof(WORD)), function) == 0) {
                return slot;
            }
        }
    }
    return nullptr;
}

void* CRedirect::Exchange(void* function) const {
    if (m_pSlot == nullptr) {
        return nullptr;
    }
    DWORD protection = 0;
    VirtualProtect(m_pSlot, sizeof(*m_pSlot), PAGE_READWRITE, &protection);
    void* previous = InterlockedExchangePointer(m_pSlot, function);
    VirtualProtect(m_pSlot, sizeof(*m_pSlot), protection, &protection);
    return previous;
}

}  // namespace zeltest
