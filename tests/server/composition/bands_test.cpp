/*
 * Checks how a target splits its frame into horizontal bands and which threads draw them. Most
 * tests have the board take cells, because a received cell carries both its rectangle and the id
 * of a thread. BandsByTop renders a frame and folds the cells into bands, so each call to it or to
 * BandHeights also moves the board on by one frame. The tests then compare heights, threads and
 * priorities, or the finished picture.
 */
#include <map>
#include <thread>

#include "framework/scope_exit.h"
#include "framework/unique_handle.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

// An empty frame goes out as one cell for each band.
std::map<int, ReceivedCell> BandsByTop(Board& board) {
    board.Render();
    std::map<int, ReceivedCell> bands;
    for (const ReceivedCell& cell : board.LastDelivery().cells) {
        // Both fields bring a cell for the same band. Keyed by the top edge they fall together, so
        // six cells in three bands leave three entries, from top to bottom.
        bands[cell.rect.y0] = cell;
    }
    return bands;
}

std::vector<int> BandHeights(Board& board) {
    std::vector<int> heights;
    for (const auto& [top, band] : BandsByTop(board)) {
        heights.push_back(band.rect.Height());
    }
    return heights;
}

// The pixel type counts as well as the rate: 1920 by 1080 at 50 gives two bands for Zel10 but
// three for Y210. Where a number of bands is asked for, heights are rounded down to even and the
// last band takes the rest: 46 / 4 gives 11, so 10, 10, 10 and 16.
TEST(Bands, GrowInNumberWithThePixelRate) {
    const struct {
        VideoFormat format;
        CTitleShotDataType frameType;
        std::vector<int> heights;
    } cases[] = {
        {{720, 576, 25}, TitleShotDataType_UYVY, {576}},
        {{1920, 1080, 49.9}, TitleShotDataType_Y210, {1080}},
        {{1920, 1080, 50}, TitleShotDataType_Zel10, {540, 540}},
        {{1920, 1080, 50}, TitleShotDataType_Y210, {360, 360, 360}},
        {{3840, 2160, 50}, TitleShotDataType_UYVY, {432, 432, 432, 432, 432}},
        {{3840, 2160, 50}, TitleShotDataType_Y216, {360, 360, 360, 360, 360, 360}},
        {VideoFormat{64, 46}.InBands(4), TitleShotDataType_UYVY, {10, 10, 10, 16}},
    };
    Board board;
    board.Prefer(Output::kCells);
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        board.SetProperty(ZelServerTargetProperty_TargetFrameDataType, test.frameType);
        board.SetFormat(test.format);
        EXPECT_EQ(BandHeights(board), test.heights);
    }
}

TEST(Bands, RunOnThreadsOfTheirOwnAndTheSecondIsBracketed) {
    Board board(VideoFormat{}.InBands(3));
    board.Prefer(Output::kCells);
    board.Offer(Helper::kWorkerBracket);
    const auto bands = BandsByTop(board);
    EXPECT_EQ(bands.at(0).thread, GetCurrentThreadId());
    EXPECT_EQ((std::set{bands.at(0).thread, bands.at(16).thread, bands.at(32).thread}).size(), 3U);

    board.Render();
    // Only the second band's worker is reported, not the third's. The ids come from the frame
    // before, so the workers also have to last from frame to frame.
    EXPECT_EQ(board.LastDelivery().workerJobsBegun, std::vector{bands.at(16).thread});
    EXPECT_EQ(board.LastDelivery().workerJobsEnded, std::vector{bands.at(16).thread});
}

TEST(Bands, EndWithTheirTarget) {
    zel::UniqueHandle worker;
    {
        Board board(VideoFormat{}.InBands(2));
        board.Prefer(Output::kCells);
        // Opened while the thread still runs, since its id may later stand for nothing or for
        // another thread. The handle outlives the thread and is signalled when it ends.
        worker.reset(OpenThread(SYNCHRONIZE, FALSE, BandsByTop(board).at(24).thread));
    }
    EXPECT_EQ(WaitForSingleObject(worker.get(), 60'000), WAIT_OBJECT_0);
}

TEST(Bands, AreOneWhileTheDeviceHasAnotherSize) {
    Board board(VideoFormat{}.InBands(3));
    board.Prefer(Output::kCells);
    EXPECT_EQ(BandHeights(board).size(), 3U);
    board.SetDeviceSize(32, 24);
    EXPECT_EQ(BandHeights(board).size(), 1U);
    board.SetDeviceSize(64, 48);
    EXPECT_EQ(BandHeights(board).size(), 3U);
}

// Workers are made anew once the device size has differed. A preview that a client asks for in between must not give
// them the client's priority for the rest of their life.
TEST(Bands, RunAtThePriorityOfTheFrameThread) {
    Board board(VideoFormat{}.InBands(3));
    board.Prefer(Output::kCells);
    const int framePriority = GetThreadPriority(GetCurrentThread());
    ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
    const zel::ScopeExit restore([&] { SetThreadPriority(GetCurrentThread(), framePriority); });
    const auto workerPriority = [&] {
        const zel::UniqueHandle worker(OpenThread(THREAD_QUERY_INFORMATION, FALSE, BandsByTop(board).at(16).thread));
        return GetThreadPriority(worker.get());
    };
    EXPECT_EQ(workerPriority(), THREAD_PRIORITY_HIGHEST);

    board.SetDeviceSize(32, 24);
    // This frame is drawn with the sizes apart. They are then made equal without a frame, so that
    // the preview is the first call to find them so.
    board.Render();
    board.SetDeviceSize(64, 48);
    std::thread([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
        std::vector<BYTE> preview(4 * 64 * 48);
        EXPECT_EQ(board.As<IZelTitleServerPreview>()->GetPreviewShot(64, 48, TitleShotDataType_BGRA,
                                                                     static_cast<LONG>(preview.size()), preview.data()),
                  S_OK);
    }).join();
    EXPECT_EQ(workerPriority(), THREAD_PRIORITY_HIGHEST);
}

TEST(Bands, CoverEachNewFormatFromItsFirstFrame) {
    Board board;
    const Client client(board);
    // The sizes go up and down, so bands kept from the last format would miss lines or reach too
    // far. 16 by 4 has fewer lines than bands, and 21 lines are odd.
    const VideoFormat formats[] = {VideoFormat{200, 120}.InBands(4), VideoFormat{32, 20}.InBands(2),
                                   VideoFormat{320, 200}.InBands(3), VideoFormat{16, 4}.InBands(6),
                                   VideoFormat{30, 21}.InBands(2)};
    board.SetProperty(ZelServerTargetProperty_AlignmentDY, 1);
    for (const VideoFormat& format : formats) {
        SCOPED_TRACE(&format - formats);
        // The region of the last pass went with its scope. The format is set only once the target
        // no longer counts it.
        ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
        board.SetFormat(format);
        const Picture picture = Picture::Pattern(format.width, format.height);
        const Region region = client.AddRegion(picture.Bounds(), 1);
        region.Show(picture);
        EXPECT_TRUE(Matches(board.Render(), picture));
    }
}

// A lost wake-up shows as a frame call that never returns.
TEST(Bands, AreWokenForEveryFrame) {
    Board board(VideoFormat{16, 12}.InBands(3));
    board.Offer(Helper::kWorkerBracket);
    board.Prefer(Output::kCells);
    for (int frame = 0; frame < 5000; ++frame) {
        board.Render();
        ASSERT_EQ(board.LastDelivery().cells.size(), 6U);
    }
}

}  // namespace
}  // namespace zeltest
