#pragma once

#include <atomic>
#include <utility>

#include "framework/unique_handle.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

CProcessIdentity GetOwnProcessIdentity();

// A handle to wait on. It is null when this machine has no such process, or does not let us see it.
zel::UniqueHandle OpenProcessByIdentity(const CProcessIdentity& identity);

// True once this machine has no running process of that identity. One that it does not let us see may still run.
bool HasProcessEnded(const CProcessIdentity& identity);

// A client's process. Asking whether it has ended costs no system call: the answer is that of the last Poll.
class CWatchedProcess {
public:
    CWatchedProcess(const CProcessIdentity& identity, zel::UniqueHandle process)
        : m_Identity(identity), m_hProcess(std::move(process)) {}

    bool Is(const CProcessIdentity& identity) const {
        return identity.Id == m_Identity.Id && identity.StartTime == m_Identity.StartTime;
    }
    bool HasEnded() const { return m_bEnded; }
    void Poll();

private:
    CProcessIdentity m_Identity;
    zel::UniqueHandle m_hProcess;
    std::atomic<bool> m_bEnded = false;
};

}  // namespace zeltk
