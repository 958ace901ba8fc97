/*
 * Checks which way a frame takes to the board (passed through, composed, as cells or as a region
 * list) and that each way shows the same regions. Prefer steers the target towards one way, a
 * render delivers the frame, and LastDelivery tells how it arrived and with what. Several tests
 * change the way in mid-run, because each has to take account of what the others have already
 * sent. The fixture places a title of 32 by 16 in front of video that fills the frame.
 */
#include <algorithm>

#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Rect kTitle{16, 8, 48, 24};
// UYVY carries no alpha, so a picture of this type is opaque, which passing through requires.
constexpr Shot kUyvy{.type = TitleShotDataType_UYVY};

class FrameOutput : public testing::Test {
protected:
    Output NextOutput() {
        board.Render();
        return board.LastDelivery().output;
    }

    std::vector<CTitleShotDataType> TypesOfCellsAt(int x, int y) const {
        std::vector<CTitleShotDataType> types;
        for (const ReceivedCell& cell : board.LastDelivery().cells) {
            // Right and bottom edges lie outside the cell, so a point belongs to one cell in each
            // field. Cleared cells have no picture and are left out.
            if (!cell.cleared && x >= cell.rect.x0 && x < cell.rect.x1 && y >= cell.rect.y0 && y < cell.rect.y1) {
                types.push_back(cell.type);
            }
        }
        return types;
    }

    // Changed, ShotChanged and AlfaChanged of the one region in the list.
    std::array<LONG, 3> ListedChanges() const {
        // Throws if the list is empty, so a region with a picture has to be on air.
        const CRenderRegionInfo& record = board.LastDelivery().regions.at(0);
        return {record.Changed, record.ShotChanged, record.AlfaChanged};
    }

    Board board;
    Client client{board};
    Region video = client.AddRegion({0, 0, 64, 48}, 1);
    Region title = client.AddRegion(kTitle, 2);
    Picture videoPicture = Picture::Pattern(64, 48);
    Picture titlePicture = Picture::Pattern(32, 16, 2);
};

TEST_F(FrameOutput, FirstFrameShowsTheRegionsExactly) {
    video.Show(videoPicture);
    title.Show(titlePicture);
    EXPECT_TRUE(Matches(board.Render(), videoPicture.With(titlePicture, 16, 8)));
}

TEST_F(FrameOutput, PassesThroughALoneOpaquePictureAtFullAlphaOnly) {
    board.Prefer(Output::kPassThrough);
    video.Show(videoPicture, kUyvy);
    EXPECT_EQ(NextOutput(), Output::kPassThrough);
    EXPECT_EQ(board.LastDelivery().type, TitleShotDataType_UYVY);
    // Two bytes for each of 64 pixels, doubled because the lines of one field lie two picture
    // lines apart.
    EXPECT_EQ(board.LastDelivery().stride, 2 * 2 * 64);

    title.Show(titlePicture);
    EXPECT_EQ(NextOutput(), Output::kComposed);
    // Behind opaque video the title cannot be seen, so the video counts as alone again.
    title.SetDepth(-1);
    EXPECT_EQ(NextOutput(), Output::kPassThrough);
    title.Deactivate();
    video.SetAlpha(254);
    EXPECT_EQ(NextOutput(), Output::kComposed);
    video.SetAlpha(255);
    board.SetDeviceSize(32, 24);
    EXPECT_EQ(NextOutput(), Output::kComposed);
    board.SetDeviceSize(64, 48);
    board.Settings().deliveryResult = E_ABORT;
    // The board's own error reaches the caller of the frame call, and the frame is not sent a
    // second time in another way.
    EXPECT_RESULT(board.CallFrame(), E_ABORT);
    EXPECT_EQ(board.LastDelivery().output, Output::kPassThrough);
}

TEST_F(FrameOutput, ComposedFrameCatchesUpWithWhatWentOutAnotherWay) {
    uint32_t seed = 10;
    for (const Output detour : {Output::kPassThrough, Output::kCells, Output::kRegionList}) {
        SCOPED_TRACE(static_cast<int>(detour));
        video.Show(videoPicture, kUyvy);
        board.Render();

        // Offering and withholding helpers changes nothing that the target could take for a reason to redraw.
        board.Prefer(detour);
        // A new seed for each pass, so that a picture left from an earlier pass cannot match.
        const Picture next = Picture::Pattern(64, 48, ++seed);
        video.Show(next, kUyvy);
        EXPECT_EQ(NextOutput(), detour);
        // The second frame brings nothing new. After it the change is long used up, and the
        // composed frame still has to show the new picture.
        EXPECT_EQ(NextOutput(), detour);

        board.Prefer(Output::kComposed);
        EXPECT_TRUE(Matches(board.Render(), next, kYuvTolerance));
    }
}

TEST_F(FrameOutput, StillPictureFollowsTheKindOfAlphaThatTheBoardAsksFor) {
    // Premultiplied, these colours become about 100, 50 and 25, far enough from the straight ones
    // to tell the two forms apart.
    constexpr Pixel kStraight{200, 100, 50, 128};
    title.Show(Picture::Solid(32, 16, kStraight));
    const Picture straight = board.Blank().With(Picture::Solid(32, 16, kStraight), 16, 8);
    // Unchanged frames need not be delivered from here on, so the change in the kind of alpha has
    // to cause a delivery by itself.
    board.SetProperty(ZelServerTargetProperty_DeliverEveryFrame, 0);
    EXPECT_TRUE(Matches(board.RenderFrames(4), Premultiplied(straight), 1));

    board.Settings().straightAlpha = true;
    EXPECT_TRUE(Matches(board.Render(), straight));
    // A board that no longer answers keeps the kind of alpha it asked for last.
    board.Withhold(Helper::kAlphaChoice);
    board.SetProperty(ZelServerTargetProperty_DeliverEveryFrame, 1);
    EXPECT_TRUE(Matches(board.Render(), straight));

    board.Prefer(Output::kCells);
    // Cells arrive premultiplied whatever was asked for the composed frame, and that frame is
    // straight again afterwards.
    EXPECT_TRUE(Matches(board.Render(), Premultiplied(straight), 1));
    board.Prefer(Output::kComposed);
    EXPECT_TRUE(Matches(board.Render(), straight));

    board.Offer(Helper::kAlphaChoice);
    board.Settings().straightAlpha = false;
    EXPECT_TRUE(Matches(board.Render(), Premultiplied(straight), 1));
}

TEST_F(FrameOutput, CellsTileTheFrameAndLoneVideoKeepsItsType) {
    using Types = std::vector<CTitleShotDataType>;
    video.Place({0, 0, 64, 40});
    video.Show(videoPicture, {.type = TitleShotDataType_YUY2});
    title.Show(Picture::TranslucentPattern(32, 16));
    board.Offer(Helper::kCells);
    // Offering the helper for cells is not enough for the target to use it.
    EXPECT_EQ(NextOutput(), Output::kComposed);

    board.Prefer(Output::kCells);
    board.RenderFrames(3);
    int area = 0;
    for (const ReceivedCell& cell : board.LastDelivery().cells) {
        area += cell.rect.Width() * cell.rect.Height();
    }
    // Each field brings a full set of cells, cleared ones included, so the areas add up to twice
    // the frame, 6144. A gap or an overlap would change the sum.
    EXPECT_EQ(area, 2 * 64 * 48);
    EXPECT_EQ(TypesOfCellsAt(0, 0), Types(2, TitleShotDataType_YUY2));
    EXPECT_EQ(TypesOfCellsAt(16, 8), Types(2, TitleShotDataType_BGRA));
    EXPECT_EQ(TypesOfCellsAt(0, 40), Types());

    board.PreferCellsConvertedTo(TitleShotDataType_Y210);
    board.Render();
    // Only cells that had to be mixed are converted. Those with video alone keep its type.
    EXPECT_EQ(TypesOfCellsAt(0, 0), Types(2, TitleShotDataType_YUY2));
    EXPECT_EQ(TypesOfCellsAt(16, 8), Types(2, TitleShotDataType_Y210));
}

TEST_F(FrameOutput, RegionListDescribesTheRegionsWithAPictureFromBackToFront) {
    board.Prefer(Output::kRegionList);
    EXPECT_EQ(NextOutput(), Output::kRegionList);
    EXPECT_TRUE(board.LastDelivery().regions.empty());

    const BareRegion middle(board, {2, 4, 10, 12}, 3);
    // The picture of 4 by 4 is listed below as 8 by 8, the size of its region, with 8 * 4 = 32
    // bytes a line and 256 in all.
    middle.Show(Picture::Solid(4, 4, kRed), 0);
    video.SetDepth(5);
    video.Show(videoPicture, kUyvy);
    title.Show(titlePicture);
    // Goes from 255 to 55 in 10 shots, which is 20 a shot or 10 a field, hence the alphas 255 and
    // 245 in the list.
    title.Fade(55, 0, -10);
    board.Render();

    // The depth, the rectangle, the two alphas, and the type, size, byte count and line length of the picture.
    const std::vector<std::vector<LONG>> expected{
        {2, 16, 8, 48, 24, 255, 245, TitleShotDataType_BGRA, 32, 16, 2048, 128},
        {3, 2, 4, 10, 12, 255, 255, TitleShotDataType_BGRA, 8, 8, 256, 32},
        {5, 0, 0, 64, 48, 255, 255, TitleShotDataType_UYVY, 64, 48, 6144, 128}};
    std::vector<std::vector<LONG>> listed;
    for (const CRenderRegionInfo& r : board.LastDelivery().regions) {
        listed.push_back({r.z, r.x0, r.y0, r.x1, r.y1, r.Alfa0, r.Alfa1, r.DataType, r.dx, r.dy, r.cb, r.LineBytes});
    }
    ASSERT_EQ(listed, expected);
    EXPECT_EQ(board.LastDelivery().regions[1].FifoId, middle.Id());

    board.Render(0);
    EXPECT_EQ(board.LastDelivery().output, Output::kNone);
}

TEST_F(FrameOutput, RegionListSaysWhatHasChanged) {
    using Changes = std::array<LONG, 3>;
    board.Prefer(Output::kRegionList);
    board.Render();
    title.Show(titlePicture);
    board.Render();
    EXPECT_EQ(ListedChanges(), (Changes{1, 1, 1}));
    board.Render();
    EXPECT_EQ(ListedChanges(), (Changes{0, 0, 0}));
    title.SetAlpha(9);
    board.Render();
    EXPECT_EQ(ListedChanges(), (Changes{1, 0, 1}));
    // The same picture again still counts as a new shot, as pixels are not compared. The alpha has
    // stayed at 9.
    title.Show(titlePicture);
    board.Render();
    EXPECT_EQ(ListedChanges(), (Changes{1, 1, 0}));

    ASSERT_OK(board.Target()->AdvanceShots(1));
    // A redraw marks everything as changed, though neither the shot nor the alpha is new.
    ASSERT_OK(board.Target()->RenderShot2(board.RenderHelper(), 1));
    EXPECT_EQ(ListedChanges(), (Changes{1, 1, 1}));
}

}  // namespace
}  // namespace zeltest
