#include "framework/os_services.h"

#include <array>
#include <thread>

#include "framework/com_ptr.h"
#include "framework/module_cache.h"
#include "framework/result.h"

namespace zel {
namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kTicksPerMs = 10'000;

int PriorityOf(ThreadPriorityMode mode, int explicitPriority) {
    const std::array priorities{explicitPriority,
                                THREAD_PRIORITY_LOWEST,
                                THREAD_PRIORITY_BELOW_NORMAL,
                                THREAD_PRIORITY_NORMAL,
                                THREAD_PRIORITY_ABOVE_NORMAL,
                                THREAD_PRIORITY_HIGHEST,
                                THREAD_PRIORITY_TIME_CRITICAL};
    const auto index = static_cast<size_t>(mode);
    return index < priorities.size() ? priorities[index] : THREAD_PRIORITY_NORMAL;
}

uint64_t ReadCounter(decltype(&QueryPerformanceCounter) query) {
    LARGE_INTEGER value{};
    query(&value);
    return value.QuadPart;
}

}  // namespace

COsThreadComScope::COsThreadComScope(ThreadPriorityMode mode, bool setErrorMode, int explicitPriority) {
    SetThreadPriority(GetCurrentThread(), PriorityOf(mode, explicitPriority));
    m_hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (setErrorMode) {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    }
}

COsThreadComScope::~COsThreadComScope() {
    if (SUCCEEDED(m_hr)) {
        CoUninitialize();
    }
}

bool OsIsInMultithreadedApartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return CoGetApartmentType(&type, &qualifier) == S_OK && type == APTTYPE_MTA;
}

HRESULT OsRunInMultithreadedApartment(const std::function<HRESULT()>& work) {
    if (OsIsInMultithreadedApartment()) {
        return work();
    }
    return Guarded([&] {
        HRESULT result = E_UNEXPECTED;
        std::thread([&] {
            const COsThreadComScope apartment(ThreadPriorityMode::kNormal, false, 0);
            result = FAILED(apartment.Result()) ? apartment.Result() : work();
        }).join();
        return result;
    });
}

HRESULT OsCreateLocalServerInstance(REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv) {
    return CoCreateInstance(clsid, pOuter, CLSCTX_LOCAL_SERVER, riid, ppv);
}

HRESULT OsCreateRemoteServerInstance(const wchar_t* host, REFCLSID clsid, IUnknown* pOuter, REFIID riid, void** ppv) {
    COSERVERINFO server{};
    server.pwszName = const_cast<wchar_t*>(host);
    MULTI_QI query{&IID_IUnknown, nullptr, S_OK};
    ZEL_RETURN_IF_NOT_OK(CoCreateInstanceEx(clsid, pOuter, CLSCTX_REMOTE_SERVER, &server, 1, &query));
    ZelComPtr<IUnknown> object;
    *object.Put() = query.pItf;
    return object->QueryInterface(riid, ppv);
}

void* OsTaskMemAlloc(size_t bytes) {
    return CoTaskMemAlloc(bytes);
}

void OsTaskMemFree(void* memory) {
    CoTaskMemFree(memory);
}

GUID OsCreateGuid() {
    GUID guid{};
    if (const auto create = CModuleCache::GetLocalProc<decltype(&CoCreateGuid)>("Ole32.dll", "CoCreateGuid")) {
        create(&guid);
    }
    return guid;
}

int OsGetThreadPriority() {
    return GetThreadPriority(GetCurrentThread());
}

bool OsHasProcessEnded(uint32_t processId) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

uint32_t OsGetTickCount() {
    return GetTickCount();
}

uint64_t OsGetTickCount64() {
    return GetTickCount64();
}

uint64_t OsGetPerformanceCounterIn100ns() {
    static const uint64_t frequency = ReadCounter(QueryPerformanceFrequency);
    const uint64_t count = ReadCounter(QueryPerformanceCounter);
    // Whole seconds and the rest are scaled apart, so that the products stay in range.
    return count / frequency * kTicksPerSecond + count % frequency * kTicksPerSecond / frequency;
}

uint64_t OsGetPerformanceCounterInMs() {
    return OsGetPerformanceCounterIn100ns() / kTicksPerMs;
}

uint64_t OsGetSystemTimeAsFileTime() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return uint64_t{now.dwHighDateTime} << 32U | now.dwLowDateTime;
}

}  // namespace zel
