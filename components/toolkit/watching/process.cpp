#include "components/toolkit/watching/process.h"

#include <bit>

namespace zeltk {
namespace {

LONGLONG StartTimeOf(HANDLE process) {
    FILETIME start{};
    FILETIME end{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(process, &start, &end, &kernel, &user);
    return std::bit_cast<LONGLONG>(start);
}

}  // namespace

CProcessIdentity GetOwnProcessIdentity() {
    return {GetCurrentProcessId(), StartTimeOf(GetCurrentProcess())};
}

zel::UniqueHandle OpenProcessByIdentity(const CProcessIdentity& identity) {
    zel::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, identity.Id));
    if (process && StartTimeOf(process.get()) != identity.StartTime) {
        process.reset();
    }
    return process;
}

bool HasProcessEnded(const CProcessIdentity& identity) {
    const zel::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, identity.Id));
    if (!process) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    return StartTimeOf(process.get()) != identity.StartTime || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

void CWatchedProcess::Poll() {
    if (!m_bEnded && WaitForSingleObject(m_hProcess.get(), 0) == WAIT_OBJECT_0) {
        m_bEnded = true;
    }
}

}  // namespace zeltk
