#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/child_process.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr VideoFormat k1080p50{1920, 1080, 50};
constexpr auto kFramePeriod = std::chrono::milliseconds(20);
// A quarter of what a frame of 1080p50 has. An idle frame takes a few tenths of a millisecond.
constexpr double kFrameLimitMs = 5;
// A frame that is slow alone was held up by the machine; one that the frames around it share was slowed by the target.
constexpr int kFramesInARow = 5;
constexpr int kIdleFrames = 100;

std::string Encoded(const CLSID& clsid) {
    return {reinterpret_cast<const char*>(&clsid), sizeof clsid};
}

CLSID Decoded(const std::string& text) {
    CLSID clsid{};
    std::memcpy(&clsid, text.data(), sizeof clsid);
    return clsid;
}

// The first frames start the workers and fill the caches.
enum Part { kWarmingUp, kWhileAttacked, kAfterwards, kParts };
constexpr int kWarmUpFrames = 25;

// The frame calls of a board at 1080p50 that runs by the clock, each timed. The test says which part of the trial each
// frame belongs to.
class TimedBoard {
public:
    TimedBoard() {
        m_Board.Settings().keepsPictures = false;
        m_Board.SetSound();
        m_Manager = m_Board.Publish();
    }

    const CLSID& Manager() const { return m_Manager; }
    LONG ClientCount() const { return m_Board.ClientCount(); }

    void Start() {
        m_Thread = std::jthread([this](const std::stop_token& stop) { EXPECT_NO_THROW(Run(stop)); });
        WaitForFrames(kWarmingUp, kWarmUpFrames);
        BeginPart(kWhileAttacked);
    }
    // The frames that follow belong to this part.
    void BeginPart(Part part) { m_nPart = part; }
    // Waits until this many frames of the part have been timed.
    void WaitForFrames(Part part, int frames) {
        while (m_nFramesOfPart[part] < frames) {
            Sleep(10);
        }
    }
    // Stops the clock, and gives the times of each part's frames.
    std::vector<std::vector<double>> Stop() {
        m_Thread.request_stop();
        m_Thread.join();
        return std::move(m_Times);
    }

private:
    void Run(const std::stop_token& stop) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
        auto due = Clock::now();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(due += kFramePeriod);
            Require(m_Board.Target()->AdvanceShots(1), "AdvanceShots");
            const Part part = m_nPart;
            const Clock::time_point start = Clock::now();
            Require(m_Board.CallFrame(), "The frame call");
            m_Times[part].push_back(Milliseconds(Clock::now() - start).count());
            ++m_nFramesOfPart[part];
            // The sound that it has kept would soon take longer to move than a frame.
            m_Board.Log() = {};
            // After a late frame the clock goes on from now, so that no frames come in a burst.
            due = std::max(due, Clock::now());
        }
    }

    Board m_Board{k1080p50};
    CLSID m_Manager{};
    std::atomic<Part> m_nPart = kWarmingUp;
    std::array<std::atomic<int>, kParts> m_nFramesOfPart{};
    std::vector<std::vector<double>> m_Times{kParts};
    std::jthread m_Thread;
};

double Worst(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::ranges::max_element(times);
}

// The longest time that this many frames in a row all took.
double WorstInARow(const std::vector<double>& times) {
    double worst = 0;
    for (auto first = times.begin(); times.end() - first >= kFramesInARow; ++first) {
        worst = std::max(worst, *std::min_element(first, first + kFramesInARow));
    }
    return worst;
}

void Report(const char* part, const std::vector<double>& times) {
    std::cout << part << ": " << times.size() << " frames, the slowest " << Worst(times) << " ms, " << kFramesInARow
              << " in a row at least " << WorstInARow(times) << " ms" << std::endl;
}

// Gives every name once, as an application might that names a value for each item of a long list.
const CChildRole kNameHoarder("name-hoarder", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 4;
    const Client client(Decoded(arguments[0]));
    const auto names = std::stoll(arguments[1]);
    const auto seed = static_cast<uint32_t>(std::stoul(arguments[2]));
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
            Dice dice(seed + thread);
            const auto named = client.As<IZelTitleNamedRegions>();
            for (int64_t name = thread; name < names; name += kThreads) {
                // A number keeps the keys apart; the rest varies their length and their form.
                std::wstring text = std::wstring(dice.Below(24), static_cast<wchar_t>(L'a' + dice.Below(26))) +
                                    std::to_wstring(name) + (dice.OneIn(4) ? L"#" + std::to_wstring(dice.Any()) : L"");
                ASSERT_OK(named->SetAlfa(Bstr(text), dice.Below(256)));
            }
        });
    }
    threads.clear();
    parent.Send("done");
});

TEST(SerialNameVolume, NamesThatAClientLeftBehindDoNotSlowTheFrame) {
    const int64_t names = TrialCount(60'000);
    TimedBoard board;
    board.Start();
    {
        CChildProcess hoarder(kNameHoarder,
                              {Encoded(board.Manager()), std::to_string(names), std::to_string(TrialSeed())});
        ASSERT_EQ(hoarder.Channel().Receive(), "done");
        EXPECT_EQ(hoarder.Wait(), 0U);
    }
    ASSERT_TRUE(WaitUntil([&] { return board.ClientCount() == 0; }));
    board.BeginPart(kAfterwards);
    board.WaitForFrames(kAfterwards, kIdleFrames);
    const std::vector<std::vector<double>> times = board.Stop();

    Report("While the names came", times[kWhileAttacked]);
    Report("Afterwards", times[kAfterwards]);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), kFrameLimitMs);
    EXPECT_LE(WorstInARow(times[kAfterwards]), kFrameLimitMs);
}

}  // namespace
}  // namespace zeltest
