#include "framework/os_services.h"

#include <chrono>
#include <thread>

#include "tests/support/results.h"

namespace zel {
namespace {

TEST(OsServices, WorkerScopeSetsThePriorityOfItsMode) {
    const struct {
        uint32_t mode;
        int expected;
    } cases[] = {{0, 1}, {1, -2}, {3, 0}, {5, 2}, {6, 15}, {9, 0}};
    for (const auto& worker : cases) {
        std::thread([&] {
            const COsThreadComScope scope(static_cast<ThreadPriorityMode>(worker.mode), false, 1);
            EXPECT_OK(scope.Result());
            EXPECT_EQ(OsGetThreadPriority(), worker.expected) << "mode " << worker.mode;
        }).join();
    }
}

TEST(OsServices, WorkerScopeLeavesASingleThreadedApartmentAlone) {
    std::thread([] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        EXPECT_RESULT(COsThreadComScope(ThreadPriorityMode::kNormal, false, 0).Result(), RPC_E_CHANGED_MODE);
        EXPECT_RESULT(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    }).join();
}

TEST(OsServices, ClocksCountInTheirUnits) {
    using namespace std::chrono;
    const auto outerStart = steady_clock::now();
    const uint64_t start = OsGetPerformanceCounterInMs();
    Sleep(50);
    const auto elapsed = static_cast<int64_t>(OsGetPerformanceCounterInMs() - start);
    EXPECT_GE(elapsed, 45);
    EXPECT_LE(elapsed, duration_cast<milliseconds>(steady_clock::now() - outerStart).count() + 5);

    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    const auto unixSeconds = static_cast<int64_t>(OsGetSystemTimeAsFileTime() / 10'000'000) - kSecondsFrom1601To1970;
    EXPECT_LT(std::abs(unixSeconds - std::time(nullptr)), 60);
}

}  // namespace
}  // namespace zel
