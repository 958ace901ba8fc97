#pragma once

#include "framework/com_ptr.h"
#include "framework/os_services.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// The toolkit's stand-in for one resource holder of a client. It never calls into the client's process.
using OwnerPtr = zel::ZelComPtr<IZelResourceOwner>;

// Decides whose resources a clean-up takes: those of every owner that has gone, and of the one that it was asked for.
struct OwnerTest {
    IZelResourceOwner* askedFor = nullptr;

    bool operator()(const OwnerPtr& owner) const {
        return owner &&
               (owner->IsReleased() != 0 || (askedFor != nullptr && askedFor->IsSameOwner(owner.Get()) == S_OK));
    }
};

// True when the holder has gone and its process has ended, so that nothing in that process will ever release what it
// was handed. A holder that was closed while its process lives does not count. A holder of another machine is judged by
// its process id here, which may name no process of this machine.
template <class ProcessTest>
bool HasOwnerProcessEnded(const OwnerPtr& owner, const ProcessTest& hasProcessEnded) {
    ULONG process = 0;
    return owner && owner->IsReleased() != 0 && owner->GetOwnerInfo(nullptr, nullptr, &process, nullptr) == S_OK &&
           hasProcessEnded(process);
}

inline bool HasOwnerProcessEnded(const OwnerPtr& owner) {
    return HasOwnerProcessEnded(owner, zel::OsHasProcessEnded);
}

}  // namespace zeltv
