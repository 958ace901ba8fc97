#include "tests/support/process_use.h"

#include <windows.h>

#include <winternl.h>

#include <array>
#include <functional>
#include <string_view>

#include "framework/module_cache.h"

namespace zeltest {

namespace {

// What the count gives for each run of pages, over all of this process's address space.
uint64_t CountPages(const std::function<uint64_t(const MEMORY_BASIC_INFORMATION&)>& counts) {
    uint64_t count = 0;
    MEMORY_BASIC_INFORMATION pages{};
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &pages, sizeof(pages)) != 0;
         at += pages.RegionSize) {
        count += counts(pages);
    }
    return count;
}

uint64_t CommittedBytes(DWORD type) {
    return CountPages([type](const MEMORY_BASIC_INFORMATION& pages) {
        return pages.State == MEM_COMMIT && pages.Type == type ? pages.RegionSize : 0;
    });
}

}  // namespace

uint64_t MappedBytes() {
    return CommittedBytes(MEM_MAPPED);
}

uint64_t PrivateBytes() {
    return CommittedBytes(MEM_PRIVATE);
}

// A view may show as several runs of pages, of which the first begins at its base.
int MappedViews() {
    return static_cast<int>(CountPages([](const MEMORY_BASIC_INFORMATION& pages) {
        return pages.Type == MEM_MAPPED && pages.BaseAddress == pages.AllocationBase ? 1 : 0;
    }));
}

namespace {

// Wine does not count handles for us. They are small multiples of four, and the lowest free one is used first.
int CountHandles(const std::function<bool(HANDLE)>& counts) {
    int count = 0;
    for (uintptr_t handle = 4; handle < 8192; handle += 4) {
        DWORD flags = 0;
        const auto open = reinterpret_cast<HANDLE>(handle);
        count += GetHandleInformation(open, &flags) != FALSE && counts(open) ? 1 : 0;
    }
    return count;
}

bool IsSection(HANDLE handle) {
    static const auto query = zel::CModuleCache::GetProc<decltype(&NtQueryObject)>("ntdll.dll", "NtQueryObject");
    alignas(PUBLIC_OBJECT_TYPE_INFORMATION) std::array<BYTE, 512> buffer{};
    ULONG length = 0;
    if (query == nullptr || query(handle, ObjectTypeInformation, buffer.data(), buffer.size(), &length) < 0) {
        return false;
    }
    const UNICODE_STRING& type = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer.data())->TypeName;
    return std::wstring_view(type.Buffer, type.Length / sizeof(wchar_t)) == L"Section";
}

}  // namespace

int OpenHandles() {
    return CountHandles([](HANDLE) { return true; });
}

int OpenSections() {
    return CountHandles(IsSection);
}

}  // namespace zeltest
