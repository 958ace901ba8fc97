#pragma once

// Which process makes the call that this thread serves, as far as the system tells.

#include <optional>

#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

// The system names the process of a call from another process of this machine that reaches its object on one of the
// system's own threads, as in the multithreaded apartment. It names none for a call that a single-threaded apartment
// serves, nor for one from another machine, and for a call within this process none or the caller of an outer call.
inline std::optional<ULONG> CallingProcessId() {
    unsigned long caller = 0;
    return I_RpcBindingInqLocalClientPID(nullptr, &caller) == RPC_S_OK ? std::optional<ULONG>(caller) : std::nullopt;
}

// Whether a call that names a process may come from it: where the system names the caller, that process; where it does
// not, any process but this one, which a caller through a proxy never is.
inline bool MayBeTheCaller(ULONG named) {
    const std::optional<ULONG> caller = CallingProcessId();
    return caller ? named == *caller : named != GetCurrentProcessId();
}

}  // namespace zeltk
