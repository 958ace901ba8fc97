#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace zel {

// Turns the system function that gives a resource back into a deleter.
template <auto Close>
struct ClosedBy {
    template <class Resource>
    void operator()(Resource* resource) const {
        Close(resource);
    }
};

// Owns a kernel handle of the kind that is null on failure.
using UniqueHandle = std::unique_ptr<void, ClosedBy<CloseHandle>>;
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ClosedBy<FreeLibrary>>;
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, ClosedBy<RegCloseKey>>;

}  // namespace zel
