/*
 * Runs a caption player in a child process and checks, on a board in this process, that its custom
 * data arrives with the right pictures and what stays on air when the child is killed. The fixture
 * publishes the board, hands its GUID to the child as text and waits for "queued", so the tests
 * render from a queue that is already filled. The child then holds its region until its channel
 * closes or it is killed.
 */
#include "tests/support/child_process.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Rect kPlace{8, 4, 40, 20};
constexpr int kCaptionedShots = 6;

// Of every byte value, and of a length that grows to several hundred kilobytes.
std::string CaptionOfShot(int shot) {
    // Shot 0 gives 2 bytes and shot 5 gives 1 << 16 = 65536. Since 7 is odd, i * 7 passes through
    // all 256 byte values, zero included, in every 256 steps, so the captions from shot 3 (1024
    // bytes) on contain each of them.
    std::string caption(size_t{1} << (1 + 3 * shot), '\0');
    for (size_t i = 0; i < caption.size(); ++i) {
        caption[i] = static_cast<char>(i * 7 + shot);
    }
    return caption;
}

// Puts a region on air as the source of custom data, with a picture and a caption for each of its first shots.
const CChildRole kCaptionPlayer("caption-player", [](CChannel& parent, const Arguments& arguments) {
    const Client client(ToClsid(arguments.at(0)));
    const Region region = client.AddRegion(kPlace, 1);
    region.Name(L"Cam#2");
    ASSERT_OK(
        region.As<IZelTitleRegionProperties>()->SetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource, 1));
    for (int shot = 0; shot < kCaptionedShots; ++shot) {
        std::string caption = CaptionOfShot(shot);
        region.Show(Picture::Pattern(32, 16, shot), {.number = shot});
        ASSERT_OK(region.As<IZelTitleRegionCustomData2>()->AddCustomDataBuff(
            0, 1, shot, reinterpret_cast<BYTE*>(caption.data()), static_cast<ULONG>(caption.size())));
    }
    parent.Send("queued");
    parent.WaitUntilClosed();
});

class CaptionedPlayer : public testing::Test {
protected:
    static std::string Prepare(Board& board) {
        board.AddCustomDataType(L"Captions", {L"en", L"de"}, 0, 1);
        return zel::GuidToString(board.Publish());
    }

    void SetUp() override { ASSERT_EQ(player.Channel().Receive(), "queued"); }

    Board board;
    // Must stay declared after board: its initialiser publishes the board through Prepare, and
    // destruction in reverse order ends this object while the board still exists.
    CChildProcess player{kCaptionPlayer, {Prepare(board)}};
};

bool IsSharedMemory(const void* address) {
    MEMORY_BASIC_INFORMATION memory{};
    // Asks about the address without reading from it, so a pointer whose view is already unmapped
    // gives false instead of a fault.
    return VirtualQuery(address, &memory, sizeof memory) != 0 && memory.State == MEM_COMMIT &&
           memory.Type == MEM_MAPPED;
}

TEST_F(CaptionedPlayer, DeliversEachCaptionWithItsPictureAndIsTheSourceUntilItEnds) {
    for (int shot = 0; shot < kCaptionedShots; ++shot) {
        SCOPED_TRACE(shot);
        EXPECT_TRUE(Matches(board.Render().Crop(kPlace), Picture::Pattern(32, 16, shot)));
        ASSERT_EQ(std::ssize(board.Log().customData), shot + 1);
        const ReceivedCustomData& caption = board.Log().customData.back();
        EXPECT_EQ(caption.name, L"Cam#2");
        EXPECT_EQ(caption.language, 1);
        EXPECT_TRUE(caption.data == CaptionOfShot(shot));
    }

    EXPECT_EQ(player.Wait(), 0U);
    ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
    board.Render();
    const std::vector<ReceivedCustomData>& sources = board.Log().customDataSources;
    ASSERT_EQ(sources.size(), 4U);
    EXPECT_TRUE(sources.front().id == board.Log().customData.front().id);
    EXPECT_TRUE(sources.back().id == CTitleFifoId{});
}

TEST_F(CaptionedPlayer, ThatIsKilledStaysOnAirUnderKeepAliveUntilANewSourceTakesOver) {
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    ASSERT_OK(board.As<IZelTitleServerNamedRegions>()->KeepPictureAlive(Bstr(L"Cam#"), 1, 0));
    // This way of delivery shows where the picture lies.
    board.Prefer(Output::kRegionList);
    board.Render();
    const BYTE* queue = board.LastDelivery().regions.at(0).Field0;
    board.Prefer(Output::kComposed);

    player.Kill();
    ASSERT_TRUE(WaitUntil([&] { return board.ClientCount() == 0; }));
    const Picture last = board.Blank().With(Picture::Pattern(32, 16, kCaptionedShots - 1), kPlace.x0, kPlace.y0);
    // The region-list frame took shot 0, so shots 1 to 5 were still queued at the kill. They play
    // out first, and shot 5 then stands for the rest of the 200 frames.
    EXPECT_TRUE(Matches(board.RenderFrames(200), last));

    const Client successor(board);
    const Region region = successor.AddRegion({0, 32, 16, 48}, 2);
    region.Show(Picture::Solid(16, 16, kBlue));
    EXPECT_TRUE(IsSharedMemory(queue));
    // Its name ranks lower, but the other's picture has stood still for too long.
    region.Name(L"Cam#3");
    EXPECT_TRUE(Matches(board.Render(), board.Blank().With(Picture::Solid(16, 16, kBlue), 0, 32)));
    EXPECT_EQ(board.RegionCount(), 1);
    // Polled, because the old queue may be unmapped some time after the frame that dropped its
    // region.
    EXPECT_TRUE(WaitUntil([&] { return !IsSharedMemory(queue); }));
}

}  // namespace
}  // namespace zeltest
