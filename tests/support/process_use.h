#pragma once

#include <cstdint>

namespace zeltest {

// What this process has mapped of files and shared memory, in bytes and in views, and the handles that it has open:
// all of them, and those of sections, which each segment of shared memory takes.
uint64_t MappedBytes();
// What this process has committed of memory that is its own.
uint64_t PrivateBytes();
int MappedViews();
int OpenHandles();
int OpenSections();

}  // namespace zeltest
