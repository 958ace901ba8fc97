#include <future>

#include "framework/os_services.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Rect kTitle{8, 4, 40, 20};
// Longer than a test may run, so that a frame that waits in vain fails its test.
constexpr LONG kForEver = 1'000'000;

ULONG ReferenceCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class FrameCall : public testing::Test {
protected:
    void WaitForShots(LONG milliseconds) {
        board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
        board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, milliseconds);
    }

    std::vector<bool> Deliveries(int frames) {
        std::vector<bool> delivered;
        for (int frame = 0; frame < frames; ++frame) {
            board.Render();
            delivered.push_back(board.LastDelivery().output != Output::kNone);
        }
        return delivered;
    }

    Board board;
    Client client{board};
    Region title = client.AddRegion(kTitle, 1);
    Picture red = Picture::Solid(32, 16, kRed);
    Picture green = Picture::Solid(32, 16, kGreen);
};

TEST_F(FrameCall, FailsWithoutAFormatOrASinkAndPassesOnTheSinksResult) {
    const auto unformatted = Create<IZelTitleServerTarget>(CLSID_ZelTitleServerTarget);
    EXPECT_TRUE(FAILED(unformatted->RenderShot(board.RenderHelper())));
    EXPECT_TRUE(FAILED(unformatted->RenderShot2(unformatted.Get(), 0)));
    EXPECT_EQ(board.LastDelivery().output, Output::kNone);

    title.Show(red);
    EXPECT_TRUE(FAILED(board.Target()->RenderShot(nullptr)));
    board.Settings().deliveryResult = E_ABORT;
    EXPECT_RESULT(board.CallFrame(), E_ABORT);
    EXPECT_TRUE(Matches(board.Frame(), board.Blank().With(red, 8, 4)));
}

TEST_F(FrameCall, CanStopDeliveringTwoFramesAfterTheLastChange) {
    title.Show(red);
    EXPECT_EQ(Deliveries(4), (std::vector{true, true, true, true}));
    board.SetProperty(ZelServerTargetProperty_DeliverEveryFrame, 0);
    EXPECT_EQ(Deliveries(1), std::vector{false});
    EXPECT_OK(board.Target()->RenderShot(nullptr));

    title.Show(green);
    EXPECT_EQ(Deliveries(4), (std::vector{true, true, false, false}));
    EXPECT_EQ(board.Frame().At(8, 4), kGreen);
    title.Deactivate();
    EXPECT_EQ(Deliveries(3), (std::vector{true, true, false}));
    EXPECT_TRUE(Matches(board.Frame(), board.Blank()));
}

TEST_F(FrameCall, WaitsForALateShotOutsideRealTimeModeAndServesClientsMeanwhile) {
    WaitForShots(kForEver);
    title.Show(red, {.number = 0});
    board.Render();

    auto frame = std::async(std::launch::async, [&] { return board.Render(); });
    EXPECT_EQ(frame.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    title.Place({16, 8, 48, 24});
    title.Show(green, {.number = 1});
    EXPECT_TRUE(Matches(frame.get(), board.Blank().With(green, 16, 8)));
}

// The shot that the frame waits for can only be written into the room of one that the same frame has overtaken.
TEST_F(FrameCall, GivesALateClientTheRoomOfTheShotsThatItOvertookWhileItWaits) {
    constexpr LONG kWaitMs = 5000;
    constexpr LONG kWriterPatienceMs = 3000;
    WaitForShots(kWaitMs);
    ASSERT_OK(title.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    const std::vector<BYTE> blue = Encode(Picture::Solid(32, 16, kBlue), TitleShotDataType_BGRA);
    const auto bytes = static_cast<ULONG>(blue.size());
    const Region full = client.AddRegion(kTitle, 2, 2 * LONGLONG{bytes});
    full.Show(red, {.number = 0});
    full.Show(green, {.number = 1});
    board.Render();

    auto writer = std::async(std::launch::async, [&] {
        BYTE* space = nullptr;
        ULONG granted = 0;
        ZEL_RETURN_IF_NOT_OK(full->GetShotBuff(bytes, bytes, &space, &granted, kWriterPatienceMs));
        std::ranges::copy(blue, space);
        CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 2, 32, 16, 255, 1};
        return full->ConfirmShotSizeEx(0, bytes, &info);
    });
    EXPECT_EQ(board.Render(2).At(8, 4), kBlue);
    EXPECT_OK(writer.get());
}

TEST_F(FrameCall, GoesOnWithoutAShotThatStaysAway) {
    WaitForShots(60);
    title.Show(red, {.number = 0});
    board.Render();
    const uint64_t start = zel::OsGetTickCount64();
    EXPECT_EQ(board.Render(2).At(8, 4), kRed);
    EXPECT_GE(zel::OsGetTickCount64() - start, 2 * 60U);
}

TEST_F(FrameCall, WaitsOnlyForRunningRegionsThatOweAShot) {
    board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, kForEver);
    board.Render();

    WaitForShots(kForEver);
    title.Activate(false);
    board.Render();

    title.Activate();
    title.Show(red, {.number = 1});
    title.Show(green, {.number = 4});
    EXPECT_EQ(board.RenderFrames(3).At(8, 4), kRed);

    ASSERT_OK(title.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    EXPECT_EQ(board.RenderFrames(3).At(8, 4), kGreen);
}

TEST_F(FrameCall, SurvivesARegionThatGoesWhileItIsWaitedFor) {
    WaitForShots(kForEver);
    auto frame = std::async(std::launch::async, [&] { return board.Render(); });
    EXPECT_EQ(frame.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    title.Release();
    EXPECT_TRUE(Matches(frame.get(), board.Blank()));
}

TEST_F(FrameCall, LetsGoOfTheBoardsHelpers) {
    const ULONG before = ReferenceCount(board.RenderHelper());
    board.Settings().offered.insert(
        {Helper::kPassThrough, Helper::kWorkerBracket, Helper::kSemiHard, Helper::kSemiHardTyped, Helper::kSound});
    board.RenderFrames(2);
    board.Offer(Helper::kCells);
    board.SetProperty(ZelServerTargetProperty_CellSinkComposition, 1);
    board.Render();
    EXPECT_EQ(ReferenceCount(board.RenderHelper()), before);
}

}  // namespace
}  // namespace zeltest
