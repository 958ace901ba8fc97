/*
 * Plays pictures from child processes onto a board here and compares the output frame by frame.
 * One role streams numbered patterns through a small queue; the other lays a title over them and
 * leaves its next shot half written. The fixture allows a long wait for shots, so a frame holds
 * for a late one and its number can be predicted. Messages on each child's channel fix the order
 * of events, and the sum of this process's mapped views shows whether a title's queue has been
 * given back.
 */
#include <algorithm>
#include <future>

#include "framework/guid_text.h"
#include "tests/support/child_process.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Rect kFrame{0, 0, 64, 48};
constexpr Rect kTitle{8, 4, 40, 20};
constexpr LONG kStreamedShots = 300;
constexpr LONGLONG kLargeQueue = 64 << 20;

Client Connect(const Arguments& arguments) {
    CLSID manager{};
    // Widening char by char is enough here, since GUID text is plain ASCII.
    Require(CLSIDFromString(std::wstring(arguments[0].begin(), arguments[0].end()).c_str(), &manager),
            "CLSIDFromString");
    return Client(manager);
}

// Plays numbered pictures through a queue that holds a few of them.
const CChildRole kStreamer("streamer", [](CChannel& parent, const Arguments& arguments) {
    // A 64 x 48 picture in UYVY takes 64 * 48 * 2 = 6144 bytes, so the 32768 bytes asked for here
    // hold five at most. The loop below therefore gets ahead of the board by a few shots and then
    // waits for it to use them up.
    const Region video = Connect(arguments).AddRegion(kFrame, 1, 1 << 15);
    parent.Send("on air");
    for (LONG shot = 0; shot < kStreamedShots; ++shot) {
        ASSERT_TRUE(WaitUntil([&] {
            signed char available = 0;
            return video->CheckIfShotSpaceAvailable(TitleShotDataType_UYVY, &available) == S_OK && available != 0;
        }));
        ASSERT_OK(video.AddShot(Picture::Pattern(64, 48, shot), {.number = shot}, TitleShotDataType_UYVY));
    }
    parent.WaitUntilClosed();
});

// Shows a title, stops half-way through its next shot, and releases the region when it is told to.
const CChildRole kTitler("titler", [](CChannel& parent, const Arguments& arguments) {
    const Client client = Connect(arguments);
    Region title = client.AddRegion(kTitle, 2, kLargeQueue);
    title.Show(Picture::Solid(32, 16, kRed));
    BYTE* space = nullptr;
    ULONG granted = 0;
    ASSERT_OK(title->GetShotBuff(32 * 16 * 4, 32 * 16 * 4, &space, &granted, 0));
    // Half of the granted space is written and no call completes the shot, so it is still open
    // when "on air" goes out. Both ways of leaving the air start from this state.
    std::fill_n(space, granted / 2, 255);
    parent.Send("on air");

    parent.Receive();
    title.Release();
    parent.Send("released");
    parent.WaitUntilClosed();
});

LONGLONG MappedBytes() {
    LONGLONG total = 0;
    MEMORY_BASIC_INFORMATION range{};
    // Each step jumps to the end of the range just reported, and VirtualQuery returns 0 past the
    // last user address, which ends the walk. Type is undefined for free ranges, so State has to
    // be tested too.
    for (const BYTE* address = nullptr; VirtualQuery(address, &range, sizeof(range)) != 0;
         address = static_cast<const BYTE*>(range.BaseAddress) + range.RegionSize) {
        total += range.State != MEM_FREE && range.Type == MEM_MAPPED ? static_cast<int64_t>(range.RegionSize) : 0;
    }
    return total;
}

class PicturesFromAnotherProcess : public testing::Test {
protected:
    // The board gives each shot the time to arrive, so that every frame can be foretold.
    PicturesFromAnotherProcess() {
        board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
        board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, 60'000);
    }

    // A title from a second process lies over the stream of a first.
    void ExpectTitleLeavesTheAir(const std::function<void(CChildProcess&)>& leave) {
        CChildProcess streamer(kStreamer, manager);
        ASSERT_EQ(streamer.Channel().Receive(), "on air");
        const LONGLONG before = MappedBytes();
        CChildProcess titler(kTitler, manager);
        ASSERT_EQ(titler.Channel().Receive(), "on air");
        EXPECT_TRUE(
            Matches(board.Render(), Picture::Pattern(64, 48, 0).With(Picture::Solid(32, 16, kRed), 8, 4), kTolerance));
        EXPECT_GE(MappedBytes(), before + kLargeQueue);

        // This frame would wait for the title's unfinished shot.
        auto frame = std::async(std::launch::async, [&] { return board.Render(); });
        leave(titler);
        EXPECT_TRUE(Matches(frame.get(), Picture::Pattern(64, 48, 1), kTolerance));
        // The title's queue is 64 MiB, so a limit of half that, 32 MiB, leaves room for smaller
        // changes in other mappings.
        EXPECT_TRUE(WaitUntil([&] { return MappedBytes() < before + kLargeQueue / 2; }));
        EXPECT_EQ(board.RegionCount(), 1);
        for (LONG shot = 2; shot < 20; ++shot) {
            ASSERT_TRUE(Matches(board.Render(), Picture::Pattern(64, 48, shot), kTolerance)) << "shot " << shot;
        }
    }

    static constexpr int kTolerance = 2 * kYuvTolerance;

    Board board{VideoFormat{}.InBands(2)};
    Arguments manager{zel::GuidToString(board.Publish())};
};

TEST_F(PicturesFromAnotherProcess, ArriveInTheirOwnFramesByEveryOutput) {
    constexpr Output kOutputs[] = {Output::kComposed, Output::kPassThrough, Output::kCells, Output::kRegionList};
    CChildProcess streamer(kStreamer, manager);
    ASSERT_EQ(streamer.Channel().Receive(), "on air");
    for (LONG shot = 0; shot < kStreamedShots; ++shot) {
        // Shot 0 goes out composed, shot 1 by pass-through, and shot 4 composed again, so the
        // output changes with every frame and each kind gets 75 of the 300 shots.
        const Output output = kOutputs[shot % std::size(kOutputs)];
        board.Prefer(output);
        ASSERT_TRUE(Matches(board.Render(), Picture::Pattern(64, 48, shot), kTolerance)) << "shot " << shot;
        ASSERT_EQ(board.LastDelivery().output, output);
    }

    EXPECT_EQ(streamer.Wait(), 0U);
    EXPECT_TRUE(WaitUntil([&] { return board.RegionCount() == 0 && board.ClientCount() == 0; }));
}

TEST_F(PicturesFromAnotherProcess, LeaveTheAirAndFreeTheirMemoryWhenItIsKilledInMidShot) {
    ExpectTitleLeavesTheAir([](CChildProcess& titler) { titler.Kill(); });
}

TEST_F(PicturesFromAnotherProcess, LeaveTheAirAndFreeTheirMemoryWhenItReleasesTheirRegion) {
    ExpectTitleLeavesTheAir([](CChildProcess& titler) {
        titler.Channel().Send("release");
        EXPECT_EQ(titler.Channel().Receive(), "released");
    });
}

}  // namespace
}  // namespace zeltest
