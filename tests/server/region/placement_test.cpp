/*
 * Sets the parameters of a region and its activation, and checks what is refused, what is kept and
 * at which shot a change takes effect. TrySet takes a mask of fields with a record of values and
 * returns the mask of those refused, so one call can be accepted in part. Activation is asked for
 * by shot and happens as frames are rendered, which is why the tests count frames from 0. A region
 * needs a depth before it can become active.
 */
#include "tests/support/scene.h"

namespace zeltest {
namespace {

class RegionPlacement : public testing::Test {
protected:
    // Sets the steps for the left edge, the top edge, the width and the height, in this order.
    void Align(LONG x, LONG y, LONG width, LONG height) {
        board.SetProperty(ZelServerTargetProperty_AlignmentX, x);
        board.SetProperty(ZelServerTargetProperty_AlignmentY, y);
        board.SetProperty(ZelServerTargetProperty_AlignmentDX, width);
        board.SetProperty(ZelServerTargetProperty_AlignmentDY, height);
    }

    std::pair<LONG, LONG> State() const {
        // Starts from values that match neither kOff nor kPlaying, so outputs left unwritten
        // cannot pass for a state.
        std::pair<LONG, LONG> state{-1, -1};
        EXPECT_OK(region->GetActive(&state.first, &state.second));
        return state;
    }

    static constexpr std::pair<LONG, LONG> kOff{0, 0};
    static constexpr std::pair<LONG, LONG> kPlaying{1, 1};

    // Each of the three members is built from the one before it, so their order matters.
    Board board;
    Client client{board};
    Region region = client.CreateRegion();
};

TEST_F(RegionPlacement, TakesAlignedRectanglesInsideTheFrameOnly) {
    Align(16, 4, 8, 6);
    // The second rectangle is empty and lies at the far corner of the 64 by 48 frame; it still
    // counts as inside.
    for (const Rect& rect : {Rect{0, 0, 64, 48}, {64, 48, 64, 48}, {16, 4, 24, 10}}) {
        EXPECT_EQ(region.TrySet(ZelTRG_XYPosition, PlacementOf(rect)), 0U) << rect;
    }
    // The first four break one step each: left 8, top 2, width 4, height 4. The next four leave
    // the frame by one side each, and two more have a negative width or height. In the last two
    // the subtraction for the size overflows a 32-bit LONG, as in 64 - INT_MIN.
    const Rect refused[] = {{8, 4, 16, 10},  {16, 2, 24, 8},  {16, 4, 20, 10},      {16, 4, 24, 8},
                            {-16, 4, 8, 10}, {16, -4, 24, 2}, {16, 4, 72, 10},      {16, 4, 24, 52},
                            {32, 4, 16, 10}, {16, 12, 24, 6}, {INT_MIN, 4, 64, 10}, {16, 4, INT_MIN, INT_MIN}};
    for (const Rect& rect : refused) {
        EXPECT_EQ(region.TrySet(ZelTRG_XYPosition, PlacementOf(rect)), ZelTRG_XYPosition) << rect;
    }
    // The refusals have left the last accepted rectangle in place.
    EXPECT_EQ(RectOf(region.Placement()), (Rect{16, 4, 24, 10}));
}

TEST_F(RegionPlacement, CountsAnAlignmentBelowOneAsOne) {
    Align(0, -1, -4, 0);
    // Left 3, top 5, width 17 and height 11 are all odd, so any even step would refuse them.
    const Rect odd{3, 5, 20, 16};
    const Picture picture = Picture::Pattern(odd.Width(), odd.Height());
    const Region back = client.AddRegion({0, 0, 64, 48}, 1);
    const Region front = client.AddRegion(odd, 2);
    back.Show(Picture::Pattern(64, 48, 2));
    front.Show(picture);
    EXPECT_TRUE(Matches(board.Render(), Picture::Pattern(64, 48, 2).With(picture, odd.x0, odd.y0)));
}

TEST_F(RegionPlacement, RefusesFieldByFieldAndAppliesTheRest) {
    const Region neighbour = client.CreateRegion();
    neighbour.SetDepth(7);
    const CRegionInfo good{2, 4, 10, 12, 3, 200, 1, 40, 50, 41, -5, 0};
    EXPECT_EQ(region.TrySet(ZelTRG_All, good), 0U);
    CRegionInfo expected = good;
    // A negative shot counts from the current one: -5 at shot 40 is read back as 45, while 41
    // stays as given.
    expected.ToAlfaShot = 45;
    CRegionInfo info = region.Placement();
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);

    for (const LONG alpha : {256, -1}) {
        // The left edge is off the board's grid, depth 7 belongs to the neighbour, and 256 and -1
        // lie just outside the alpha range. What remains, the half-shot flag and shot 60, must be
        // applied.
        const CRegionInfo bad{1, 4, 10, 12, 7, alpha, 0, 60, alpha, 0, 0, 0};
        EXPECT_EQ(region.TrySet(ZelTRG_All, bad),
                  ULONG{ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa | ZelTRG_ToAlfa});
        // Fields outside the mask are not judged, however bad their values are.
        EXPECT_EQ(region.TrySet(ZelTRG_CurrShot, bad), 0U);
    }
    expected.ShowLastHalfShot = 0;
    expected.CurrShot = 60;
    info = region.Placement();
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);
}

TEST_F(RegionPlacement, NeedsItsPointers) {
    const BareRegion bare(board, {0, 0, 8, 8}, 1);
    CRegionInfo info{};
    CZelTitleRegionPlacementFlds refused{};
    LONG flag = 0;
    EXPECT_RESULT(bare->SetParameters(ZelTRG_All, nullptr, &info), E_POINTER);
    EXPECT_RESULT(bare->SetParameters(ZelTRG_All, &refused, nullptr), E_POINTER);
    EXPECT_RESULT(bare->GetParameters(nullptr), E_POINTER);
    EXPECT_RESULT(bare->GetActive(&flag, nullptr), E_POINTER);
}

TEST_F(RegionPlacement, IsPublishedToTheClientWithEveryFrame) {
    region.SetDepth(1);
    region.SetLocalShot(100);
    board.RenderFrames(2);
    region.Activate();
    board.RenderFrames(3);
    // The two frames before the activation do not move the local shot. The three after it play
    // 100, 101 and 102, and the last of them is the board's shot 4.
    EXPECT_EQ(region.Placement().CurrShot, 102);
    EXPECT_EQ(region.Placement().GlobalShot, 4);
}

TEST_F(RegionPlacement, ActiveRegionNeedsADepthOfItsOwn) {
    // The region still has depth 0, which counts as none.
    EXPECT_RESULT(region->SetActive(1, 1, 0), E_INVALIDARG);
    EXPECT_EQ(State(), kOff);
    region.SetDepth(-3);
    region.Activate();
    EXPECT_EQ(State(), kPlaying);
    // While active, the region cannot give its depth up, but it may set the one it already holds.
    EXPECT_EQ(region.TrySet(ZelTRG_ZOrder, PlacementOf({}, 0)), ZelTRG_ZOrder);
    EXPECT_EQ(region.TrySet(ZelTRG_ZOrder, PlacementOf({}, -3)), 0U);

    const Region successor = client.CreateRegion();
    EXPECT_EQ(successor.TrySet(ZelTRG_ZOrder, PlacementOf({}, -3)), ZelTRG_ZOrder);
    region.Release();
    EXPECT_EQ(successor.TrySet(ZelTRG_ZOrder, PlacementOf({}, -3)), 0U);
}

TEST_F(RegionPlacement, GoesOnAndOffAirAtTheShotThatWasAskedFor) {
    region = client.AddRegion({0, 0, 8, 8}, 1);
    region.Deactivate();
    region.Show(Picture::Solid(8, 8, kRed), {.number = 0});
    region.Show(Picture::Solid(8, 8, kGreen), {.number = 1});

    // Frames 0 to 2 stay clear, and frame 3 starts the region at local shot 0, which is red.
    ASSERT_OK(region->SetActive(1, 1, 3));
    EXPECT_EQ(board.RenderFrames(3).At(0, 0), kClear);
    EXPECT_EQ(State(), kOff);
    EXPECT_EQ(board.Render().At(0, 0), kRed);
    EXPECT_EQ(State(), kPlaying);

    // Four frames are out, so -2 means shot 4 + 2 = 6: frames 4 and 5 still show green.
    ASSERT_OK(region->SetActive(0, 0, -2));
    EXPECT_EQ(board.RenderFrames(2).At(0, 0), kGreen);
    EXPECT_EQ(board.Render().At(0, 0), kClear);
    EXPECT_EQ(region.NextShot(), 3);
}

TEST_F(RegionPlacement, CatchesUpWithAStartThatHasPassed) {
    region.SetDepth(1);
    board.RenderFrames(8);
    ASSERT_OK(region->SetActive(1, 1, 5));
    // The next frame is shot 8, so a start at 5 puts the region at 8 - 5 = 3. The second request
    // finds it active and does not move it.
    EXPECT_EQ(region.NextShot(), 3);
    ASSERT_OK(region->SetActive(1, 1, 2));
    EXPECT_EQ(region.NextShot(), 3);
}

TEST_F(RegionPlacement, CatchesUpWithAStartThatTheClockSkipped) {
    region.SetDepth(1);
    ASSERT_OK(region->SetActive(1, 1, 4));
    // One frame covers shots 0 to 10. The region has played shots 4 to 10 by then, seven in all,
    // so 7 comes next.
    board.Render(11);
    EXPECT_EQ(region.NextShot(), 10 - 4 + 1);
}

TEST_F(RegionPlacement, ForgetsAPendingActivationAtTheNextRequest) {
    region.SetDepth(1);
    ASSERT_OK(region->SetActive(1, 1, 2));
    region.Deactivate();
    // Frames 0 to 4 pass the shot at which the dropped activation would have begun.
    board.RenderFrames(5);
    EXPECT_EQ(State(), kOff);
}

TEST(RegionSettings, ReadBackAsTheyWereSet) {
    Board board;
    const Region region = Client(board).AddRegion({0, 0, 4, 4}, 1);
    const auto properties = region.As<IZelTitleRegionProperties>();
    LONGLONG isSource = -1;
    EXPECT_OK(properties->SetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource, 7));
    EXPECT_OK(properties->GetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource, &isSource));
    // This property is kept as a yes or no, so 7 reads back as 1, whereas the mute below keeps its
    // number.
    EXPECT_EQ(isSource, 1);

    LONG mute = 0;
    EXPECT_OK(region.As<IZelTitleRegionSound>()->SetMute(5));
    EXPECT_OK(region.As<IZelTitleRegionSound>()->GetMute(&mute));
    EXPECT_EQ(mute, 5);
}

}  // namespace
}  // namespace zeltest
