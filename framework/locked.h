#pragma once

#include <mutex>

#include "framework/result.h"

namespace zel {

// The body of an interface method that works under one lock, behind the exception barrier.
template <class Mutex, class Body>
HRESULT Locked(Mutex& mutex, Body&& body) noexcept {
    return Guarded([&] {
        const std::lock_guard lock(mutex);
        return body();
    });
}

}  // namespace zel
