#include "components/toolkit/watching/watch_list.h"

#include "framework/module_path.h"

namespace zeltk {
namespace {

constexpr DWORD kSweepIntervalMs = 50;

// Nobody waits for the thread to end, so its code must stay even if the DLL's users unload it.
bool PinOwnModule() {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(zel::GetOwnModuleHandle()), &module) != FALSE;
}

}  // namespace

std::shared_ptr<const CWatchedProcess> CWatchList::WatchProcess(const CProcessIdentity& identity) {
    const auto lock = Lock();
    std::erase_if(m_Processes, [](const auto& known) { return known.expired(); });
    for (const auto& known : m_Processes) {
        if (auto process = known.lock(); process && process->Is(identity)) {
            return process;
        }
    }
    zel::UniqueHandle handle = OpenProcessByIdentity(identity);
    if (!handle) {
        return nullptr;
    }
    auto process = std::make_shared<CWatchedProcess>(identity, std::move(handle));
    m_Processes.emplace_back(process);
    return process;
}

void CWatchList::PollProcesses() {
    const auto lock = Lock();
    for (const auto& known : m_Processes) {
        if (const auto process = known.lock()) {
            process->Poll();
        }
    }
}

HRESULT CWatchList::StartWatching() {
    if (m_pSelfWhileWatched) {
        return S_OK;
    }
    if (!PinOwnModule() || !zel::UniqueHandle(CreateThread(nullptr, 0, &RunThread, this, 0, nullptr))) {
        return E_OUTOFMEMORY;
    }
    m_pSelfWhileWatched = shared_from_this();
    return S_OK;
}

DWORD WINAPI CWatchList::RunThread(void* list) {
    static_cast<CWatchList*>(list)->WatchUntilEmpty();
    return 0;
}

void CWatchList::WatchUntilEmpty() {
    // This may be the last reference, which has to outlive the lock.
    std::shared_ptr<CWatchList> self;
    while (!self) {
        Sleep(kSweepIntervalMs);
        PollProcesses();
        Sweep();
        const auto lock = Lock();
        if (IsEmpty()) {
            self = std::move(m_pSelfWhileWatched);
        }
    }
}

}  // namespace zeltk
