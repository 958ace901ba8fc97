#include "tests/components/image/allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> allocations = 0;

void* Counted(void* memory) {
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    ++allocations;
    return memory;
}

}  // namespace

int zeltest::AllocationCount() {
    return allocations;
}

void* operator new(std::size_t bytes) {
    return Counted(std::malloc(bytes));
}

void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return Counted(_aligned_malloc(bytes, static_cast<std::size_t>(alignment)));
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*bytes*/) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t /*alignment*/) noexcept {
    _aligned_free(memory);
}
