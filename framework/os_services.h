#pragma once

#include <windows.h>

#include <objbase.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/unique_handle.h"

// Activation, task memory, identifiers, clocks and worker threads. Any thread may call these.
namespace zel {

enum class ThreadPriorityMode : uint32_t {
    kExplicit,
    kLowest,
    kBelowNormal,
    kNormal,
    kAboveNormal,
    kHighest,
    kTimeCritical,
};

// Gives a worker thread its priority and keeps it in the multithreaded apartment for the life of the scope.
class COsThreadComScope {
public:
    // The error mode, which keeps the system from showing dialogs, is the whole process's and is not restored.
    COsThreadComScope(ThreadPriorityMode mode, bool setErrorMode, int explicitPriority);
    COsThreadComScope(const COsThreadComScope&) = delete;
    COsThreadComScope& operator=(const COsThreadComScope&) = delete;
    ~COsThreadComScope();

    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr = E_FAIL;
};

bool OsIsInMultithreadedApartment();
// Runs the work in the multithreaded apartment and gives its result: on this thread if it is there, else on one that
// joins the apartment for the while, as this one waits. For what COM does in the calling apartment alone. The work
// must need no lock that the caller may hold.
HRESULT OsRunInMultithreadedApartment(const std::function<HRESULT()>& work);

HRESULT OsCreateLocalServerInstance(REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv);
HRESULT OsCreateRemoteServerInstance(const wchar_t* host, REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv);

// The memory that interface methods hand to their callers.
void* OsTaskMemAlloc(size_t bytes);
void OsTaskMemFree(void* memory);

template <class T>
using TaskMemPtr = std::unique_ptr<T, ClosedBy<OsTaskMemFree>>;

// All zeros when the system cannot make one.
GUID OsCreateGuid();

int OsGetThreadPriority();

// True when this machine has no running process of that identifier. A process that it may not see counts as running.
bool OsHasProcessEnded(uint32_t processId);

uint32_t OsGetTickCount();
uint64_t OsGetTickCount64();
uint64_t OsGetPerformanceCounterIn100ns();
uint64_t OsGetPerformanceCounterInMs();
uint64_t OsGetSystemTimeAsFileTime();

}  // namespace zel
