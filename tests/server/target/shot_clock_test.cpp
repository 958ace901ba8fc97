#include <algorithm>
#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace zeltest
