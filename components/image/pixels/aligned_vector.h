#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace zelimg {

template <typename T>
struct CacheLineAllocator {
    using value_type = T;

    static constexpr std::align_val_t kAlignment{64};

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* memory, std::size_t /*count*/) { ::operator delete(memory, kAlignment); }

    bool operator==(const CacheLineAllocator&) const = default;
};

// For what the kernels load and store whole: a vector that straddles two cache lines costs twice as much.
template <typename T>
using AlignedVector = std::vector<T, CacheLineAllocator<T>>;

}  // namespace zelimg
