#include "tests/support/process_use.h"

#include <windows.h>

namespace zeltest {

uint64_t MappedBytes() {
    uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION pages{};
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &pages, sizeof(pages)) != 0;
         at += pages.RegionSize) {
        bytes += pages.State == MEM_COMMIT && pages.Type == MEM_MAPPED ? pages.RegionSize : 0;
    }
    return bytes;
}

// Wine does not count handles for us. They are small multiples of four, and the lowest free one is used first.
int OpenHandles() {
    int count = 0;
    for (uintptr_t handle = 4; handle < 8192; handle += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != FALSE ? 1 : 0;
    }
    return count;
}

}  // namespace zeltest
