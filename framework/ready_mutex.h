#pragma once

#include <mutex>

namespace zel {

// This toolchain's mutexes allocate when they are first taken, and throw if they cannot. One that is made ready while
// its owner is constructed may later be taken outside the exception barrier and in a destructor.
template <class Mutex>
void MakeReady(Mutex& mutex) {
    const std::lock_guard<Mutex> firstUse(mutex);
}

template <class Mutex = std::mutex>
class ReadyMutex : public Mutex {
public:
    ReadyMutex() { MakeReady<Mutex>(*this); }
};

}  // namespace zel
