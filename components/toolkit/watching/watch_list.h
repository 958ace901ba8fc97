#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "components/toolkit/watching/process.h"
#include "framework/ready_mutex.h"

namespace zeltk {

// The base of a list of things that last as long as their clients do. A killed client says no goodbye and COM may never
// release what it held, so a thread sweeps the list twenty times a second while it is not empty.
//
// The thread shares in the list's ownership and nobody joins it. The list may therefore outlive the object that made
// it, and a sweep may destroy that object. The lock guards the derived class's entries too, and is never held during a
// call to a client or a target.
class CWatchList : public std::enable_shared_from_this<CWatchList> {
public:
    virtual ~CWatchList() = default;

    // The record that this list's entries share for a process; null when the process cannot be watched from here.
    std::shared_ptr<const CWatchedProcess> WatchProcess(const CProcessIdentity& identity);
    void PollProcesses();

protected:
    [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_Mutex); }

    // To be called under the lock, before an entry is added.
    HRESULT StartWatching();

private:
    // Drops the entries of clients that have gone. It is called without the lock, and must not allocate.
    virtual void Sweep() = 0;
    // Called under the lock.
    virtual bool IsEmpty() const = 0;

    static DWORD WINAPI RunThread(void* list);
    void WatchUntilEmpty();

    zel::ReadyMutex<> m_Mutex;
    std::vector<std::weak_ptr<CWatchedProcess>> m_Processes;
    std::shared_ptr<CWatchList> m_pSelfWhileWatched;
};

}  // namespace zeltk
