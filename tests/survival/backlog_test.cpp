// Applications that pile up work for the board: shots that are all due at once, or shots of the board's own clock. The
// board runs by the clock in a process of its own, and its frame call must stay within the frame whatever they do.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "interfaces/shared_records.h"
#include "tests/support/child_process.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFramePeriod{20};
constexpr int kWarmUpFrames = 5;
constexpr std::chrono::milliseconds kAttack{3000};
// Only there to end a test whose board has stopped.
constexpr std::chrono::seconds kPatience{20};
// Many frames long, and far beyond what the load of a busy machine does to one frame call.
constexpr double kGrossMs = 100;

// What a board saw of its own frame calls.
struct FrameReport {
    double worstMs = 0;
    double medianMs = 0;
    int64_t frames = 0;
    int64_t overPeriod = 0;
};

std::ostream& operator<<(std::ostream& out, const FrameReport& report) {
    return out << "the slowest of " << report.frames << " frame calls took " << report.worstMs << " ms (the median "
               << report.medianMs << " ms), and " << report.overPeriod << " took longer than a frame";
}

// Runs frames by the clock for as long as the parent says. Like a board that follows its hardware, it reports every
// shot that has elapsed since the frame before, so a late frame has the more to do.
FrameReport RunByTheClock(Board& board, std::chrono::milliseconds duration) {
    std::vector<double> times;
    const Clock::time_point start = Clock::now();
    for (int64_t reported = 0; Clock::now() - start < duration;) {
        // Under Wine a sleep may end a little early.
        for (const Clock::time_point next = start + (reported + 1) * kFramePeriod; Clock::now() < next;) {
            std::this_thread::sleep_until(next);
        }
        const int64_t elapsed = (Clock::now() - start) / kFramePeriod;
        Require(board.Target()->AdvanceShots(static_cast<LONG>(elapsed - reported)), "AdvanceShots");
        reported = elapsed;
        const Clock::time_point called = Clock::now();
        Require(board.CallFrame(), "RenderShot");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - called).count();
        times.push_back(ms);
    }
    std::ranges::sort(times);
    return {.worstMs = times.back(),
            .medianMs = times[times.size() / 2],
            .frames = std::ssize(times),
            .overPeriod = std::ranges::count_if(times, [](double ms) { return ms > kFramePeriod.count(); })};
}

// An idle board at 1080p50 with sound, which gives its target manager's class, then runs by the clock when told.
const CChildRole kClockedBoard("clocked board", [](CChannel& parent, const Arguments& /*arguments*/) {
    Board board({1920, 1080, 50});
    board.Settings().keepsPictures = false;
    board.SetSound();
    // The first frames start the workers and touch the frames' memory.
    board.RenderFrames(kWarmUpFrames);
    const CLSID manager = board.Publish();
    parent.Send(std::string(reinterpret_cast<const char*>(&manager), sizeof manager));
    const FrameReport report = RunByTheClock(board, std::chrono::milliseconds(std::stol(parent.Receive())));
    std::ostringstream text;
    text << report.worstMs << ' ' << report.medianMs << ' ' << report.frames << ' ' << report.overPeriod;
    parent.Send(text.str());
    parent.WaitUntilClosed();
});

// The test's side of a clocked board.
class ClockedBoard {
public:
    ClockedBoard() {
        const std::string text = m_Process.Channel().Receive();
        Require(text.size() == sizeof m_Manager ? S_OK : E_FAIL, "Receiving the board's class");
        std::memcpy(&m_Manager, text.data(), sizeof m_Manager);
    }

    const CLSID& Manager() const { return m_Manager; }

    void StartFrames() { m_Process.Channel().Send(std::to_string(kAttack.count())); }

    // No frames at all from a board that has not finished in time, which is ended.
    FrameReport AwaitReport() {
        std::future<std::string> text = std::async(std::launch::async, [&] { return m_Process.Channel().Receive(); });
        if (text.wait_for(kAttack + kPatience) == std::future_status::timeout) {
            m_Process.Kill();
        }
        FrameReport report;
        std::istringstream(text.get()) >> report.worstMs >> report.medianMs >> report.frames >> report.overPeriod;
        return report;
    }

    DWORD Wait() { return m_Process.Wait(); }

private:
    CChildProcess m_Process{kClockedBoard};
    CLSID m_Manager{};
};

// Queues shots that are all due at once, as fast as the library takes them: empty ones from a writer that waits for
// room and from one that never waits, and small pictures through AddShot in a loop without pause.
class PilingRegion {
public:
    enum class Way { kWaitForRoom, kSpin, kAddShot };

    PilingRegion(const Client& client, LONG z, Way way, Dice& dice)
        : m_Region(client.AddRegion(Place(dice), z, kQueueBytes)),
          m_Writer([this, way, timeout = 1 + dice.Below(100)](const std::stop_token& stop) {
              const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
              while (!stop.stop_requested()) {
                  way == Way::kAddShot ? AddShot() : QueueEmptyShot(way == Way::kWaitForRoom ? timeout : 0);
              }
          }) {}

private:
    static constexpr LONGLONG kQueueBytes = LONGLONG{kMaxQueuedShots} * 16 * 16 * sizeof(Pixel);

    static Rect Place(Dice& dice) {
        const int x = 2 * dice.Below(900);
        const int y = 2 * dice.Below(500);
        return {x, y, x + 16, y + 16};
    }

    void QueueEmptyShot(LONG timeout) const {
        BYTE* space = nullptr;
        ULONG granted = 0;
        if (m_Region->GetShotBuff(0, 0, &space, &granted, timeout) == S_OK) {
            CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 0, 0, 255, 1};
            m_Region->ConfirmShotSizeEx(0, 0, &info);
        }
    }

    void AddShot() {
        CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 16, 16, 255, 1};
        m_Region->AddShot(TitleShotDataType_BGRA, m_Picture.data(), static_cast<ULONG>(m_Picture.size()),
                          16 * sizeof(Pixel), &info, 0);
    }

    Region m_Region;
    std::vector<BYTE> m_Picture = Encode(Picture::Pattern(16, 16), TitleShotDataType_BGRA);
    std::jthread m_Writer;  // Last, so that it stops before the rest goes.
};

TEST(Backlogs, DueShotsPiledUpInQueuesLeaveTheFrameOnTime) {
    using enum PilingRegion::Way;
    // Mostly the writers that wait, because the board wakes them, and they write while it works.
    constexpr std::array kWays{kWaitForRoom, kWaitForRoom, kWaitForRoom, kSpin,
                               kWaitForRoom, kWaitForRoom, kWaitForRoom, kAddShot};
    Dice dice(TrialSeed());
    ClockedBoard board;
    FrameReport report;
    {
        const Client client(board.Manager());
        std::vector<std::unique_ptr<PilingRegion>> regions;
        for (const PilingRegion::Way way : kWays) {
            regions.push_back(std::make_unique<PilingRegion>(client, static_cast<LONG>(regions.size()) + 1, way, dice));
        }
        board.StartFrames();
        report = board.AwaitReport();
    }
    ASSERT_GT(report.frames, 0) << "The board did not finish its frames in time";
    std::cout << "With " << kWays.size() << " regions piling up due shots, " << report << std::endl;
    EXPECT_LT(report.worstMs, kGrossMs);
    EXPECT_EQ(board.Wait(), 0U);
}

TEST(Backlogs, AClockThatAClientAdvancesByBillionsOfShotsLeavesTheFrameOnTime) {
    Dice dice(TrialSeed());
    ClockedBoard board;
    // Any application can reach the target through the manager by which the board publishes it.
    zel::ZelComPtr<IZelTitleServerTargetMgr> manager;
    ASSERT_OK(CoCreateInstance(board.Manager(), nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IZelTitleServerTargetMgr),
                               manager.PutVoid()));
    zel::ZelComPtr<IUnknown> reached;
    ASSERT_OK(manager->get_TargetByIndex(0, reached.Put()));
    const auto target = As<IZelTitleServerTarget>(reached);
    const auto times = As<IZelTitleServerTargetTimesEx>(reached);
    const Client client(board.Manager());
    const Region title = client.AddRegion({64, 64, 96, 80}, 1);
    title.Show(Picture::Pattern(32, 16));

    board.StartFrames();
    const Clock::time_point start = Clock::now();
    int attacks = 0;
    for (; Clock::now() - start < kAttack - std::chrono::milliseconds(500); ++attacks) {
        if (dice.OneIn(2)) {
            ASSERT_OK(target->AdvanceShots(0x7FFFFFFF));
        } else {
            ULONGLONG render = 0;
            ULONGLONG show = 0;
            ASSERT_OK(times->GetTargetTimes(&render, &show));
            // Short of 2^31, so that the shots still pending do not turn the count negative.
            ASSERT_OK(times->AdvanceShotsEx(render + 0x7FFFFF00, show));
        }
        Sleep(50 + dice.Below(200));
    }
    const FrameReport report = board.AwaitReport();
    ASSERT_GT(report.frames, 0) << "The board did not finish its frames in time";
    std::cout << "With the clock advanced by 2^31 shots " << attacks << " times, " << report << std::endl;
    EXPECT_LT(report.worstMs, kGrossMs);
    EXPECT_EQ(board.Wait(), 0U);
}

}  // namespace
}  // namespace zeltest
