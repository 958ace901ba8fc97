#pragma once

#include <cstdint>

namespace zeltest {

// What this process has mapped of files and shared memory, and the handles that it has open.
uint64_t MappedBytes();
int OpenHandles();

}  // namespace zeltest
