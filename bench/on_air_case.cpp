// The slowest frame calls of a board that runs by the clock while four applications, each a process of its own, feed it
// a full-frame translucent picture for every frame.

#include <list>
#include <string>
#include <thread>

#include "bench/frame_scene.h"
#include "tests/support/child_process.h"

namespace zelbench {
namespace {

using namespace zeltest;

constexpr int kApplications = 4;
constexpr std::chrono::milliseconds kFramePeriod{20};
constexpr LONG kPatienceMs = 60'000;

// The first frames start the workers and touch the queues' memory.
constexpr int kWarmUpFrames = 25;
constexpr int kTimedFrames = 2000;

const CChildRole kApplication("application", [](CChannel& parent, const Arguments& arguments) {
    CLSID manager{};
    arguments[0].copy(reinterpret_cast<char*>(&manager), sizeof manager);
    const Client client(manager);
    CFeed feed(client, {0, 0, k1080.width, k1080.height}, std::stol(arguments[1]));
    parent.Send("ready");
    for (int shot = 0; shot < kWarmUpFrames + kTimedFrames; ++shot) {
        feed.AddShot(kPatienceMs);
    }
    parent.WaitUntilClosed();
});

Timing MeasureSlowestFrames() {
    CFrameScene scene;
    const CLSID manager = scene.Board().Publish();
    std::list<CChildProcess> applications;
    for (int z = 1; z <= kApplications; ++z) {
        const Arguments arguments{{reinterpret_cast<const char*>(&manager), sizeof manager}, std::to_string(z)};
        const bool ready = applications.emplace_back(kApplication, arguments).Channel().Receive() == "ready";
        Check(ready ? S_OK : E_FAIL, "Starting an application");
    }

    std::vector<double> times;
    auto due = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kWarmUpFrames + kTimedFrames; ++frame) {
        std::this_thread::sleep_until(due += kFramePeriod);
        scene.AdvanceClock();
        times.push_back(TimeOnce([&] { scene.CallFrame(); }));
    }
    for (CChildProcess& application : applications) {
        Check(application.Wait() == 0 ? S_OK : E_FAIL, "Feeding every shot");
    }
    times.erase(times.begin(), times.begin() + kWarmUpFrames);
    return {Quantile(times, 0.999), Measure(k1080, [] {}).frameCopy};
}

const CGroup kGroup({{"on_air_1080p50_p99.9", MeasureSlowestFrames}});

}  // namespace
}  // namespace zelbench
