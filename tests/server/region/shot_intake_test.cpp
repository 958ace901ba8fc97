/*
 * Queues pictures for a region and checks which of them each frame shows, with what alpha, and how
 * it is fitted to the region. A queued shot is due once the region's local shot has reached its
 * number, and the newest due shot replaces those before it. Tests call Show on the region and then
 * Shown, which renders one frame over a given number of shots and crops the region's corner. Some
 * tests hook the board's helper calls to act while a frame is being made. Others damage the queue
 * or fill it to the limit.
 */
#include <atomic>
#include <utility>

#include "interfaces/shared_records.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

// The region and the pictures made by Square share this size, so neither centring nor cutting
// takes part unless a test chooses another size.
constexpr int kSide = 16;

Picture Square(Pixel colour) {
    return Picture::Solid(kSide, kSide, colour);
}

// One region in the top left corner of the frame.
struct Stage {
    explicit Stage(const VideoFormat& format = {}) : board(format) { board.AcceptEveryPixelType(); }

    // The Client is a temporary, so the region has to go on working after it is gone.
    Region AddRegion() const { return Client(board).AddRegion({0, 0, kSide, kSide}, 1); }
    // Several shots still make a single frame, the one for the last of them. With 0 the clock
    // stands still, and the frame tells what has changed since the previous one.
    Picture Shown(LONG shots = 1) { return board.Render(shots).Crop({0, 0, kSide, kSide}); }

    // Of an opaque picture.
    std::pair<int, int> FieldAlphas() {
        const Picture shown = Shown();
        return {shown.At(0, 0).a, shown.At(0, 1).a};
    }

    Board board;
};

// Shots that show nothing, numbered 0, as many as there is room for up to the most. Gives their number.
ULONG QueueEmptyShots(const Region& region, ULONG most) {
    ULONG queued = 0;
    BYTE* space = nullptr;
    ULONG granted = 0;
    // Width and height are 0, so the shot takes an entry in the queue but no picture space, and
    // number 0 makes it due from the start.
    CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 0, 0, 255, 1};
    for (; queued < most && region->GetShotBuff(0, 0, &space, &granted, 0) == S_OK; ++queued) {
        EXPECT_OK(region->ConfirmShotSizeEx(0, 0, &info));
    }
    return queued;
}

class ShotIntake : public testing::Test, public Stage {
protected:
    // Stage is a base class, so its board exists before this member is built from it.
    Region region = AddRegion();
};

// The count of shots that the client has committed opens the queue's control block, after the segment's header. A
// client that scribbles over it leaves its region without a picture until the count is sound again.
TEST_F(ShotIntake, ShowsNothingWhileItsQueueCannotBeRead) {
    constexpr size_t kSegmentHeaderBytes = 64;
    region.Show(Square(kRed), {.number = 0});
    region.Show(Square(kGreen), {.number = 100});
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
    BYTE* space = nullptr;
    // The buffer is asked for just to get an address inside the shared segment. It is not
    // committed, so the queue stays as it was.
    ASSERT_OK(region->GetShotBuff(1, 1, &space, nullptr, 0));
    MEMORY_BASIC_INFORMATION pages{};
    ASSERT_NE(VirtualQuery(space, &pages, sizeof pages), 0U);
    // AllocationBase is where the whole mapping starts, wherever in it the buffer lies.
    auto& committed =
        *reinterpret_cast<std::atomic<uint32_t>*>(static_cast<BYTE*>(pages.AllocationBase) + kSegmentHeaderBytes);
    const uint32_t sound = committed;
    committed = sound + 100'000;
    EXPECT_TRUE(Matches(Shown(), Square(kClear)));
    committed = sound;
    // Red comes back without being queued again, so the unreadable frame has not cost the region
    // its shot.
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
}

TEST_F(ShotIntake, ShowsTheNewestShotThatIsDue) {
    region.Show(Square(kRed), {.number = 1});
    region.Show(Square(kGreen), {.number = 3});
    region.Show(Square(kBlue), {.number = 4});
    region.Show(Square(kWhite), {.number = 4});
    region.Show(Square(kBlack), {.number = 8});
    // Local shots 0 to 4: nothing is due at 0, red stays on at 2 because green waits for 3, and of
    // the two shots numbered 4 the one queued later wins.
    for (const Pixel& expected : {kClear, kRed, kRed, kGreen, kWhite}) {
        EXPECT_TRUE(Matches(Shown(), Square(expected)));
    }
    // Covers shots 5 to 7, for which black is too early; the next frame covers 8 to 10.
    EXPECT_TRUE(Matches(Shown(3), Square(kWhite)));
    EXPECT_TRUE(Matches(Shown(3), Square(kBlack)));
}

TEST_F(ShotIntake, StandsStillWhileTheRegionIsNotRunning) {
    // The region is on air but its local shot does not advance. So red is not overtaken by green,
    // although both are due, and the fade that would end at once never runs.
    region.Activate(false);
    region.Show(Square(kRed), {.number = 0});
    region.Show(Square(kGreen), {.number = 0});
    region.Fade(0, 0, 0);
    board.RenderFrames(3);
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
    EXPECT_EQ(region.NextShot(), 0);
}

TEST_F(ShotIntake, FadesByHalfShotsInTheOrderOfTheFields) {
    for (const bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst);
        Stage stage({.upperFirst = upperFirst});
        const Region fading = stage.AddRegion();
        fading.Show(Square(kWhite));
        fading.SetAlpha(0);
        // Both ends count from local shot 0, so the fade runs from shot 1 to shot 5. That is four
        // shots or eight fields, and field n has 255 * n / 8 rounded down: shot 2 has 63 and 95,
        // shot 3 has 127 and 159.
        fading.Fade(255, -1, -5);
        for (const auto& [first, second] :
             {std::pair{0, 0}, {0, 31}, {63, 95}, {127, 159}, {191, 223}, {255, 255}, {255, 255}}) {
            // FieldAlphas gives the upper field first, so the pair is swapped when the lower field
            // comes first in time.
            EXPECT_EQ(stage.FieldAlphas(), upperFirst ? std::pair(first, second) : std::pair(second, first));
        }
        EXPECT_EQ(fading.Placement().alfa, 255);
    }
}

TEST_F(ShotIntake, EndsAFadeWhenTheAlphaIsSetAndNeverStartsOneThatRunsBackwards) {
    region.Show(Square(kWhite));
    // From 255 down to 55 in ten shots is 200 over twenty fields, or 10 a field: the first frame
    // has 255 and 245.
    region.Fade(55, 0, 10);
    EXPECT_EQ(FieldAlphas(), std::pair(255, 245));
    region.SetAlpha(100);
    EXPECT_EQ(FieldAlphas(), std::pair(100, 100));
    // Starts three shots ahead but ends at 0, so there is no span to fade over. The ten frames go
    // well past both ends.
    region.Fade(0, -3, 0);
    board.RenderFrames(10);
    EXPECT_EQ(FieldAlphas(), std::pair(100, 100));
}

TEST_F(ShotIntake, WeighsTheAlphaByTheShotAndByTheKindOfOutput) {
    region.SetAlpha(200);
    region.Show(Square(kWhite), {.alpha = 128});
    // 200 * 128 / 255 is 100.4, rounded down to 100.
    EXPECT_EQ(FieldAlphas(), std::pair(100, 100));

    board.SetProperty(ZelServerTargetProperty_IsBGO, 1);
    // A quarter and an eighth of the 100 above, rounded down.
    EXPECT_EQ(FieldAlphas(), std::pair(25, 12));
    board.SetProperty(ZelServerTargetProperty_IsAO, 1);
    EXPECT_EQ(FieldAlphas(), std::pair(0, 0));
    region.Activate(false);
    // Both properties are still set, but a region that does not run is not dimmed.
    EXPECT_EQ(FieldAlphas(), std::pair(100, 100));
}

TEST_F(ShotIntake, RepeatsALateShotByItsSecondFieldWhenBothSidesAskForIt) {
    const Picture picture = Picture::Pattern(kSide, kSide);
    for (const bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst);
        Stage stage({.upperFirst = upperFirst});
        const Region late = stage.AddRegion();
        late.Show(picture, {.wholeWhenLate = false});
        EXPECT_TRUE(Matches(stage.Shown(), picture));
        // The shot allows the repeat by half, but the region has not asked for it yet, so the late
        // frame still shows the whole picture.
        EXPECT_TRUE(Matches(stage.Shown(), picture));
        late.ShowLateShotsByHalf();
        EXPECT_TRUE(Matches(stage.Shown(), FieldDoubled(picture, upperFirst ? 1 : 0)));

        late.Show(picture, {.wholeWhenLate = false});
        EXPECT_TRUE(Matches(stage.Shown(), picture));
        // Its number is long past, yet a shot shown for the first time comes out whole.
        late.Show(picture, {.number = 0});
        EXPECT_TRUE(Matches(stage.Shown(), picture));
    }
}

TEST_F(ShotIntake, DoesNotShowAShotThatIsEmptyOrLargerThanItsBytes) {
    // These are 16 * 16 * 4 = 1024 bytes. BGRA of 16 by 17 would need 1088 and UYVY of 16 by 33
    // would need 1056. The two negative sides have a positive product, and 1 << 15 squared times 4
    // is 2 to the power of 32, which 32-bit arithmetic would wrap to 0.
    const std::vector<BYTE> bytes = Encode(Square(kWhite), TitleShotDataType_BGRA);
    const struct {
        CTitleShotDataType type;
        LONG width, height;
    } shots[] = {{TitleShotDataType_BGRA, 0, 16},
                 {TitleShotDataType_BGRA, 16, 0},
                 {TitleShotDataType_BGRA, -16, -16},
                 {TitleShotDataType_BGRA, 16, 17},
                 {TitleShotDataType_BGRA_Flipped, 16, 9999},
                 {TitleShotDataType_BGRA, 1 << 15, 1 << 15},
                 {TitleShotDataType_Y216, 1 << 30, 16},
                 {TitleShotDataType_UYVY, 16, 33},
                 {TitleShotDataType_Zel10, 16, 26},
                 {TitleShotDataType_BGR, INT_MAX, INT_MAX},
                 {TitleShotDataType_BGRA_Premult, 16, 16}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(&shot - shots);
        // Red goes first, so the clear frame afterwards shows that the bad shot has replaced it
        // and was not just passed over.
        region.Show(Square(kRed));
        EXPECT_TRUE(Matches(Shown(), Square(kRed)));
        // NextShot makes the shot due in the very next frame.
        ASSERT_OK(region.Commit(bytes, {0, shot.type, region.NextShot(), shot.width, shot.height, 255, 1}));
        EXPECT_TRUE(Matches(Shown(), Square(kClear)));
    }
}

TEST_F(ShotIntake, IsBlockedByAnEntryWithAForeignDescription) {
    const BareRegion bare(board, {0, 0, kSide, kSide}, 2);
    bare.Show(Square(kRed), 0);
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
    // The extra argument gives this entry the description that the region does not know. Blue is
    // queued behind it.
    bare.Show(Square(kGreen), 1, 24);
    bare.Show(Square(kBlue), 2);
    EXPECT_TRUE(Matches(Shown(), Square(kClear)));

    // A fade goes on behind the blocked picture, and ends at its shot.
    CRegionInfo fade{};
    fade.ToAlfa = 0;
    // Shots 0 and 1 are out, so -3 means shot 2 + 3 = 5, the last of the four frames rendered
    // below.
    fade.ToAlfaShot = -3;
    CZelTitleRegionPlacementFlds refused{};
    ASSERT_OK(bare->SetParameters(ZelTRG_ToAlfa, &refused, &fade));
    board.RenderFrames(4);
    CRegionInfo now{};
    ASSERT_OK(bare->GetParameters(&now));
    EXPECT_EQ(now.alfa, 0);

    // The flush cannot get past the entry either and reports that it failed.
    EXPECT_RESULT(bare->FlushAllShots(), E_FAIL);
    EXPECT_TRUE(Matches(Shown(), Square(kClear)));
}

TEST_F(ShotIntake, StopsShowingAFlushedShotAtOnce) {
    region.Show(Square(kRed), {.number = 0});
    region.Show(Square(kGreen), {.number = 2});
    region.Show(Square(kBlue), {.number = 3});
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
    // Drops the shots numbered below 2. Red goes although it is on screen, and green is not due
    // before shot 2, so the same shot rendered again is clear.
    ASSERT_OK(region->FlushShots(2));
    EXPECT_TRUE(Matches(Shown(0), Square(kClear)));
    EXPECT_TRUE(Matches(Shown(2), Square(kGreen)));

    // Green carries number 2 itself, so this second flush leaves it alone.
    ASSERT_OK(region->FlushShots(2));
    EXPECT_TRUE(Matches(Shown(0), Square(kGreen)));

    // The space of the flushed shots goes to one that is not due.
    ASSERT_OK(region->FlushAllShots());
    // White may now lie where the picture on screen was. The frames and the preview must not take
    // its bytes for a shot that is due.
    region.Show(Square(kWhite), {.number = 99});
    BYTE preview[4]{};
    EXPECT_RESULT(region.As<IZelTitlePreview>()->GetPreviewShot(1, 1, TitleShotDataType_BGRA, 4, preview), E_PENDING);
    EXPECT_TRUE(Matches(Shown(0), Square(kClear)));
    EXPECT_TRUE(Matches(Shown(), Square(kClear)));
}

// A client that waits for room must not write while a frame reads its pictures from the same memory.
TEST_F(ShotIntake, GivesTheRoomOfAnOvertakenShotOnceTheFrameIsOut) {
    constexpr ULONG kShotBytes = kSide * kSide * sizeof(Pixel);
    // With sound on, a frame calls the helper that the hook below waits for.
    board.SetSound();
    // The buffer holds two pictures of 1024 bytes, so a third fits only after one has been given
    // back.
    const Region full = Client(board).AddRegion({0, 0, kSide, kSide}, 2, 2 * kShotBytes);
    full.Show(Square(kRed), {.number = 0});
    full.Show(Square(kGreen), {.number = 1});
    const auto hasRoom = [&] {
        BYTE* space = nullptr;
        ULONG granted = 0;
        return full->GetShotBuff(kShotBytes, kShotBytes, &space, &granted, 0) == S_OK;
    };
    ASSERT_FALSE(hasRoom());

    // Stays empty if the hook never runs, and an empty optional does not equal false, so the check
    // below would fail in that case too.
    std::optional<bool> roomInFrame;
    board.Settings().onCall = [&](Helper helper) {
        if (helper == Helper::kSoundLanguages) {
            roomInFrame = hasRoom();
        }
    };
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));
    EXPECT_TRUE(Matches(Shown(), Square(kGreen)));
    EXPECT_EQ(roomInFrame, false);
    // The hook refers to locals of this test, while the board outlives them.
    board.Settings().onCall = {};
    EXPECT_TRUE(hasRoom());
}

// However many due shots a client piles up, one frame shows the newest, and then the client has the room of the others.
TEST_F(ShotIntake, WorksOffAFullQueueOfDueShotsInOneFrame) {
    const auto queueEmptyShots = [&](ULONG most) { return QueueEmptyShots(region, most); };
    region.Show(Square(kRed), {.number = 0});
    // Red, these empty shots and green add up to kMaxQueuedShots, so the next request finds no
    // room.
    ASSERT_EQ(queueEmptyShots(kMaxQueuedShots - 2), kMaxQueuedShots - 2);
    region.Show(Square(kGreen), {.number = 0});
    ASSERT_EQ(queueEmptyShots(1), 0U);

    EXPECT_TRUE(Matches(Shown(2), Square(kGreen)));
    // Green, which is still on screen, keeps one entry; all the others are free again.
    EXPECT_EQ(queueEmptyShots(kMaxQueuedShots), kMaxQueuedShots - 1);
    // The empty shots queued just now are due and newer than green, so nothing is shown.
    EXPECT_TRUE(Matches(Shown(), Square(kClear)));
}

// However the due shots fall around the first look of a step, a frame shows the newest, and its later steps, or the
// next frame, each one after.
TEST(ShotIntakeOfPiles, ShowsTheNewestShotThatIsDueAndThenTheNextOnes) {
    for (const ULONG due : {2U, 15U, 16U, 17U, 40U, 256U, 257U}) {
        SCOPED_TRACE(due);
        Stage stage;
        const Region region = stage.AddRegion();
        // Uses up local shot 0, so the next frame starts at shot 1, where the empty shots and
        // green make up exactly the number of due entries under test.
        EXPECT_TRUE(Matches(stage.Shown(), Square(kClear)));
        ASSERT_EQ(QueueEmptyShots(region, due - 1), due - 1);
        region.Show(Square(kGreen), {.number = 1});
        region.Show(Square(kRed), {.number = 2});
        region.Show(Square(kBlue), {.number = 3});
        region.Show(Square(kWhite), {.number = 4});
        // The three steps are for shots 1, 2 and 3, which leaves white for shot 4 in the next
        // frame.
        EXPECT_TRUE(Matches(stage.Shown(3), Square(kBlue)));
        EXPECT_TRUE(Matches(stage.Shown(), Square(kWhite)));
    }
}

// A frame that works off several shots looks at the queue again at each, as frames on time would, and so finds a shot
// that the client added meanwhile. The board's picture for a background is asked for after this region's step.
TEST_F(ShotIntake, FindsAShotAddedWhileALateFrameWorksOffItsShots) {
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"input", Picture::Pattern(64, 48));
    const Region input = Client(board).CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    region.Show(Square(kRed), {.number = 0});
    region.Show(Square(kGreen), {.number = 1});
    EXPECT_TRUE(Matches(Shown(), Square(kRed)));

    bool added = false;
    board.Settings().onCall = [&](Helper helper) {
        // The exchange lets blue be queued once, however often the helper is called.
        if (helper == Helper::kSemiHardTyped && !std::exchange(added, true)) {
            region.Show(Square(kBlue), {.number = 2});
        }
    };
    // Covers shots 1 and 2. Green is the newest at the first, and blue arrives before the second
    // looks at the queue.
    EXPECT_TRUE(Matches(Shown(2), Square(kBlue)));
    board.Settings().onCall = {};
    EXPECT_TRUE(added);
}

TEST_F(ShotIntake, CentresASmallerShotAndCutsALargerOne) {
    uint32_t seed = 0;
    // The sizes mix both cases: 40 by 4 is cut in width but centred in height, and 4 by 40 the
    // other way round. A new seed for each keeps an earlier picture from passing for the current
    // one.
    for (const auto& [width, height] : {std::pair{14, 14}, {6, 10}, {10, 5}, {3, 1}, {40, 4}, {4, 40}, {20, 30}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        const Picture picture = Picture::Pattern(width, height, ++seed);
        region.Show(picture);
        EXPECT_TRUE(Matches(Shown(), Centred(picture, kSide, kSide)));
    }
}

TEST_F(ShotIntake, LeavesASmallerShotInTheCornerWhenExpansionIsOff) {
    const Picture picture = Picture::Pattern(20, 10);
    region.Place(board.Blank().Bounds());
    region.Show(picture, {.type = TitleShotDataType_UYVY});
    // What follows in the queue must not be taken for the rest of the picture.
    region.Show(Picture::Solid(64, 48, kWhite), {.number = 99});
    board.SetProperty(ZelServerTargetProperty_NoShotExpansion, 1);
    // One queued shot serves all three kinds of output, so each must leave it in the corner by
    // itself.
    for (const Output output : {Output::kPassThrough, Output::kCells, Output::kComposed}) {
        board.Prefer(output);
        EXPECT_TRUE(Matches(board.Render(), board.Blank().With(picture, 0, 0), kYuvTolerance));
    }
    // Takes effect on the shot already on screen, with nothing queued anew.
    board.SetProperty(ZelServerTargetProperty_NoShotExpansion, 0);
    EXPECT_TRUE(Matches(board.Render(), Centred(picture, 64, 48), kYuvTolerance));
}

TEST_F(ShotIntake, ExpandsTheCurrentShotOfARegionThatTakesOverItsName) {
    const Region standby = Client(board).AddRegion({0, 0, kSide, kSide}, 2);
    // The names agree up to the number sign, so the two regions stand in for each other and the
    // signal state decides which is seen: good beats moderate, and moderate beats bad.
    region.Name(L"camera#1");
    standby.Name(L"camera#2");
    region.Show(Square(kRed));
    ASSERT_OK(standby->SetSignalState(ZelTitleRegionSignalState_Moderate, 100));
    for (const uint32_t seed : {1, 2}) {
        const Picture picture = Picture::Pattern(8, 4, seed);
        ASSERT_OK(region->SetSignalState(ZelTitleRegionSignalState_Good, 100));
        // Arrives while the other region is on screen, so the picture still has to be centred when
        // this one takes over.
        standby.Show(picture);
        EXPECT_TRUE(Matches(Shown(), Square(kRed)));
        ASSERT_OK(region->SetSignalState(ZelTitleRegionSignalState_Bad, 100));
        EXPECT_TRUE(Matches(Shown(), Centred(picture, kSide, kSide)));
        // A repeat of the same shot must come out centred as well.
        EXPECT_TRUE(Matches(Shown(), Centred(picture, kSide, kSide)));
    }
}

TEST_F(ShotIntake, FitsTheShownShotToARegionThatChangesItsSize) {
    const Picture picture = Picture::Pattern(kSide, kSide);
    region.Show(picture);
    Shown();
    // With 0 the fit must change within the same shot. The picture is queued once, and the round
    // starts again at full size after the 8 by 8 and empty places, so each fit has to start from
    // the whole picture and not from a part cut earlier.
    for (const LONG shots : {0, 1}) {
        for (const Rect& rect : {Rect{0, 0, 64, 48}, {8, 8, 32, 28}, {4, 2, 12, 10}, {0, 0, 0, 0}}) {
            SCOPED_TRACE(testing::Message() << rect << " after " << shots << " shots");
            region.Place(rect);
            EXPECT_TRUE(Matches(board.Render(shots),
                                board.Blank().With(Centred(picture, rect.Width(), rect.Height()), rect.x0, rect.y0)));
        }
    }
}

TEST_F(ShotIntake, RepeatsALateShotOfOddHeightByTheFieldThatHasItsLastLine) {
    Board target;
    // A region three lines high needs a height step of 1.
    target.SetProperty(ZelServerTargetProperty_AlignmentDY, 1);
    const Region late = Client(target).AddRegion({0, 0, 4, 3}, 1);
    const Picture red = Picture::Solid(4, 3, kRed);
    const Picture lastLine = Picture::Solid(4, 1, kWhite);
    late.ShowLateShotsByHalf();
    late.Show(red.With(Picture::Solid(4, 1, kBlue), 0, 1).With(lastLine, 0, 2), {.wholeWhenLate = false});
    EXPECT_TRUE(Matches(target.RenderFrames(2), target.Blank().With(red.With(lastLine, 0, 2), 0, 0)));
}

}  // namespace
}  // namespace zeltest
