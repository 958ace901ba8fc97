#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

struct Times {
    ULONGLONG render = 0;
    ULONGLONG show = 0;
    ULONGLONG anchor = 0;
    ULONG tick = 0;
    ULONGLONG fileTime = 0;
    ULONGLONG counter = 0;
};

// A running region counts the shots that the target has processed.
class ShotClock : public testing::Test {
protected:
    Times ReadTimes() const {
        Times times;
        EXPECT_OK(clock->GetTargetTimes(&times.render, &times.show));
        EXPECT_OK(clock->GetTargetAnchorTimes(&times.anchor, &times.tick, &times.fileTime, &times.counter));
        return times;
    }

    void ExpectShots(LONG processed, LONG global) const {
        EXPECT_EQ(counter.NextShot(), processed);
        EXPECT_EQ(counter.Placement().GlobalShot, global);
    }

    Board board;
    zel::ZelComPtr<IZelTitleServerTargetTimesEx> clock = board.As<IZelTitleServerTargetTimesEx>();
    Region counter = Client(board).AddRegion({0, 0, 2, 2}, 1);
};

TEST_F(ShotClock, SkipsShotsBeforeTheFirstFrameAndQueuesThemAfterIt) {
    ASSERT_OK(board.Target()->AdvanceShots(3));
    ASSERT_OK(board.Target()->AdvanceShots(-7));
    board.Render(2);
    ExpectShots(1, 4);

    ASSERT_OK(board.Target()->AdvanceShots(3));
    board.Render(2);
    ExpectShots(6, 9);

    board.Render(0);
    board.Render(-2);
    ExpectShots(6, 9);
    board.Render(1);
    ExpectShots(7, 10);
}

TEST_F(ShotClock, AdvancesToTheShotThatTheBoardNames) {
    constexpr ULONGLONG kFar = (1ULL << 32) + 5;
    ASSERT_OK(clock->AdvanceShotsEx(100, 98));
    ASSERT_OK(board.CallFrame());
    ExpectShots(1, 101);
    ASSERT_OK(clock->AdvanceShotsEx(103, kFar));
    ASSERT_OK(board.CallFrame());
    ExpectShots(4, 104);

    const Times times = ReadTimes();
    EXPECT_EQ(times.render, 103U);
    EXPECT_EQ(times.show, kFar);
    EXPECT_EQ(times.anchor, 104U);
    ULONG render = 0;
    ULONG show = 0;
    EXPECT_OK(board.As<IZelTitleServerTargetTimes>()->GetTargetTimes(&render, &show));
    EXPECT_EQ(render, 103U);
    EXPECT_EQ(show, 5U);
}

TEST_F(ShotClock, AnchorsEachAdvanceToTheSystemClocks) {
    board.Render();
    const Times before{
        0, 0, 0, GetTickCount(), zel::OsGetSystemTimeAsFileTime(), zel::OsGetPerformanceCounterIn100ns()};
    ASSERT_OK(board.Target()->AdvanceShots(2));
    const Times times = ReadTimes();

    EXPECT_EQ(times.render, 3U);
    EXPECT_EQ(times.show, 3U);
    EXPECT_EQ(times.anchor, 3U);
    EXPECT_LE(times.tick - before.tick, GetTickCount() - before.tick);
    EXPECT_LE(times.fileTime - before.fileTime, zel::OsGetSystemTimeAsFileTime() - before.fileTime);
    EXPECT_LE(times.counter - before.counter, zel::OsGetPerformanceCounterIn100ns() - before.counter);
}

TEST_F(ShotClock, KeepsAnAnchorThatTheBoardHasSet) {
    ASSERT_OK(clock->SetTargetAnchorTimes(11, 22, 33, 44));
    ASSERT_OK(clock->AdvanceShotsEx(7, 6));
    ASSERT_OK(board.CallFrame());
    board.Render(5);

    const Times times = ReadTimes();
    EXPECT_EQ(std::tuple(times.anchor, times.tick, times.fileTime, times.counter), std::tuple(11U, 22U, 33U, 44U));
    EXPECT_EQ(std::tuple(times.render, times.show), std::tuple(7U, 6U));
    ULONG shot = 0;
    ULONG tick = 0;
    EXPECT_OK(board.As<IZelTitleServerTargetTimes>()->GetTargetAnchorTimes(&shot, &tick));
    EXPECT_EQ(std::tuple(shot, tick), std::tuple(11U, 22U));

    Times untouched;
    EXPECT_RESULT(clock->GetTargetAnchorTimes(&untouched.anchor, &untouched.tick, &untouched.fileTime, nullptr),
                  E_POINTER);
    EXPECT_EQ(untouched.anchor, 0U);
}

TEST_F(ShotClock, LosesNoShotThatIsAddedWhileAFrameRuns) {
    constexpr LONG kShots = 20000;
    board.Render();
    std::atomic<bool> done = false;
    const std::jthread advancing([&] {
        for (LONG shot = 0; shot < kShots; ++shot) {
            EXPECT_OK(board.Target()->AdvanceShots(1));
        }
        done = true;
    });
    while (!done) {
        ASSERT_OK(board.CallFrame());
    }
    ASSERT_OK(board.CallFrame());
    ExpectShots(1 + kShots, 1 + kShots);
}

TEST(ShotsDuringAFrame, AreKeptAndNeverOverrunTheSoundTables) {
    for (const Helper moment : {Helper::kSemiHardTyped, Helper::kSoundLanguages}) {
        SCOPED_TRACE(static_cast<int>(moment));
        Board board;
        board.SetSound({.depth = 2});
        board.Offer(Helper::kSemiHardTyped);
        const Region input = Client(board).CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
        board.Render();

        LONG added = 0;
        board.Settings().onCall = [&](Helper helper) {
            if (helper == moment && added < 5) {
                ++added;
                std::jthread([&] { EXPECT_OK(board.Target()->AdvanceShots(1)); }).join();
            }
        };
        board.Render(2);
        for (int frame = 0; frame < 6; ++frame) {
            board.Render(0);
        }

        EXPECT_EQ(input.NextShot(), 1 + 2 + 5);
        EXPECT_LE(std::ranges::max(board.Log().soundShots), 2);
    }
}

// A frame works off only the last shots of a backlog, but the regions keep up with the clock: they move on by every
// shot, show what is due at the last, and the board hears the sound that falls into the shots that it is handed.
TEST(ABacklogOfShots, IsWorkedOffByItsLastShotsWhileTheRegionsKeepUpWithTheClock) {
    constexpr LONG kBacklog = 24;
    constexpr LONG kDepth = 4;
    constexpr size_t kShotSamples = 2 * 48000 / 25;
    Board board;
    board.SetSound({.depth = kDepth});
    const Region region = Client(board).AddRegion({0, 0, 2, 2}, 1);
    std::vector<int16_t> tune((kBacklog + 1) * kShotSamples);
    for (size_t sample = 0; sample < tune.size(); ++sample) {
        tune[sample] = static_cast<int16_t>(sample % 30'011 + 1);
    }
    Track(region, 0, kBacklog + 2).Add(tune);
    region.Show(Picture::Solid(2, 2, kRed), {.number = 0});
    region.Show(Picture::Solid(2, 2, kGreen), {.number = kBacklog - 3});
    region.Show(Picture::Solid(2, 2, kBlue), {.number = kBacklog + 1});
    EXPECT_EQ(board.Render().At(0, 0), kRed);

    board.Log() = {};
    EXPECT_EQ(board.Render(kBacklog).At(0, 0), kGreen);
    EXPECT_EQ(region.NextShot(), kBacklog + 1);
    EXPECT_EQ(region.Placement().GlobalShot, kBacklog + 1);
    EXPECT_EQ(board.Log().soundShots, std::vector<LONG>{kDepth});
    EXPECT_EQ(board.Log().Samples<int16_t>(), std::vector(tune.end() - kDepth * kShotSamples, tune.end()));

    board.Log() = {};
    EXPECT_EQ(board.Render(LONG_MAX).At(0, 0), kBlue);
    EXPECT_EQ(region.NextShot(), static_cast<LONG>(int64_t{kBacklog} + 1 + LONG_MAX));
    EXPECT_EQ(board.Log().soundShots, std::vector<LONG>{kDepth});
}

}  // namespace
}  // namespace zeltest
