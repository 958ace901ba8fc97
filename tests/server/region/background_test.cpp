/*
 * Creates background regions on a test board and checks where they lie, which names and depths
 * they may take, and where their picture comes from. A fed background shows what the client
 * queues, while one made with ZelBackgroundRegion_BoardPicture shows what the board supplies
 * through its semi-hard helpers. Each test renders frames and compares them with the expected
 * picture, or reads the board's log of requests for such pictures. The helper must be on offer and
 * the alpha above 0 before a supplied picture appears.
 */
#include "tests/support/scene.h"

namespace zeltest {
namespace {

class BackgroundRegion : public testing::Test {
protected:
    // Returns the bare HRESULT so that a test can expect a refusal; the region pointer stays
    // local.
    HRESULT TryCreate(const std::wstring& name, LONG z) const {
        zel::ZelComPtr<IUnknown> region;
        return client.As<IZelTitleSurfaceBackground>()->CreateTitleBackgroundRegion(Bstr(name), z, 0, 1, region.Put());
    }

    // Renders one frame and reads the newest entry of the log, which grows from frame to frame.
    // The log must hold an entry by then, because back() on an empty container is undefined.
    bool WantedInNextFrame() {
        board.Render();
        return board.Log().semiHardRequests.back().wanted;
    }

    // The client is built from the board, so the board has to be declared first; it is then also
    // destroyed last.
    Board board;
    Client client{board};
    Picture video = Picture::Pattern(64, 48);
};

TEST_F(BackgroundRegion, CoversTheFrameAndCannotBeMoved) {
    const Region background = client.CreateBackground(L"video", -1);
    EXPECT_EQ(RectOf(background.Placement()), board.Blank().Bounds());
    EXPECT_EQ(background.Placement().alfa, 0);
    // TrySet gives the mask of the refused fields, so getting the position's own flag back means
    // that the move was refused.
    EXPECT_EQ(background.TrySet(ZelTRG_XYPosition, PlacementOf({0, 0, 8, 8})), ZelTRG_XYPosition);

    // An output for backgrounds dims the titles only.
    board.SetProperty(ZelServerTargetProperty_IsBGO, 1);
    // A new background has alpha 0 and would stay invisible without this.
    background.SetAlpha(255);
    background.Activate();
    background.Show(video, {.type = TitleShotDataType_UYVY});
    EXPECT_TRUE(Matches(board.Render(), video, kYuvTolerance));
}

TEST_F(BackgroundRegion, SharesItsNameWithOtherFedBackgroundsOnly) {
    const Region title = client.AddRegion({0, 0, 8, 8}, 1);
    title.Name(L"logo");
    const Region input = client.CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    const Region fed = client.CreateBackground(L"video", -2);
    // Depth -3 is free in all three calls, so the name alone decides. A refused call must not keep
    // the depth, or the last call would fail.
    EXPECT_RESULT(TryCreate(L"logo", -3), E_ACCESSDENIED);
    EXPECT_RESULT(TryCreate(L"input", -3), E_ACCESSDENIED);
    EXPECT_OK(TryCreate(L"video", -3));
}

TEST_F(BackgroundRegion, CannotTakeADepthThatIsTakenAndLeavesATitleThatStaysOne) {
    constexpr Rect kPlace{8, 8, 16, 16};
    const Region background = client.CreateBackground(L"video", -1);
    const Region title = client.AddRegion(kPlace, 1);
    EXPECT_RESULT(title.As<IZelTitleRegionBackground>()->SetBackground(Bstr(L"input"), -1, 0, TitleShotDataType_UYVY),
                  E_INVALIDARG);

    // It still moves, and takes a picture that a background of that type would not.
    EXPECT_EQ(title.TrySet(ZelTRG_XYPosition, PlacementOf(kPlace)), 0U);
    title.SetAlpha(255);
    title.Show(Picture::Solid(8, 8, kRed));
    EXPECT_TRUE(Matches(board.Render().Crop(kPlace), Picture::Solid(8, 8, kRed)));
}

TEST_F(BackgroundRegion, ShowsThePictureThatTheBoardSuppliesInEachFrame) {
    // These are shots 0 to 4. The blank frame below is shot 5, so the first request that is
    // checked carries shot 6.
    board.RenderFrames(5);
    const Region input = client.CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    input.SetAlpha(255);
    input.Deactivate();
    EXPECT_EQ(input.TrySet(ZelTRG_CurrShot, {}), ZelTRG_CurrShot);
    board.Supply(L"input", video, TitleShotDataType_YUY2);
    // The picture is there, but no helper offers it yet.
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));

    board.Offer(Helper::kSemiHard);
    board.SetProperty(ZelServerTargetProperty_SemiHardDataType, TitleShotDataType_YUY2);
    EXPECT_TRUE(Matches(board.Render(), video, kYuvTolerance));
    EXPECT_EQ(board.Log().semiHardRequests.back().shot, 6);

    board.Offer(Helper::kSemiHardTyped);
    const Picture next = Picture::Pattern(64, 48, 2);
    // The property still says YUY2, so a match here means that the type did not come from the
    // property.
    board.Supply(L"input", next, TitleShotDataType_Y210);
    EXPECT_TRUE(Matches(board.Render(), next, kYuvTolerance));

    board.Settings().semiHardPictures.clear();
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
}

TEST_F(BackgroundRegion, WantsTheBoardsPictureFromFifteenShotsBeforeItFadesIn) {
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"input", video);
    const Region input = client.CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    // Fifteen shots before 17 is shot 2: frames 0 and 1 do not want the picture, frame 2 does,
    // although it is still blank.
    input.Fade(255, 17, 19);
    EXPECT_FALSE(WantedInNextFrame());
    EXPECT_FALSE(WantedInNextFrame());
    EXPECT_TRUE(WantedInNextFrame());
    EXPECT_TRUE(Matches(board.Frame(), board.Blank()));
    // One frame that covers shots 3 to 19, the last of which ends the fade at full alpha.
    EXPECT_TRUE(Matches(board.Render(17), video, kYuvTolerance));
    EXPECT_TRUE(WantedInNextFrame());
    input.SetAlpha(0);
    EXPECT_FALSE(WantedInNextFrame());
}

TEST_F(BackgroundRegion, ShowsNothingWhenItIsHidden) {
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"input", video);
    const Region input = client.CreateBackground(L"input", -1, ZelBackgroundRegion_Hidden);
    input.SetAlpha(255);
    input.Show(video, {.type = TitleShotDataType_UYVY});
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
    EXPECT_TRUE(board.Log().semiHardRequests.empty());
}

// A region that shows the board's picture keeps its own local shot; asking again must not stop there half-way.
TEST_F(BackgroundRegion, ThatHoldsTheBoardsPictureCanBeHiddenUnderAnotherName) {
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"input", video);
    const Region input = client.CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    input.SetAlpha(255);
    ASSERT_TRUE(Matches(board.Render(), video, kYuvTolerance));

    // The depth is the region's own, so it does not count as taken.
    EXPECT_OK(input.As<IZelTitleRegionBackground>()->SetBackground(Bstr(L"other"), -1, ZelBackgroundRegion_Hidden,
                                                                   TitleShotDataType_UYVY));
    input.SetAlpha(255);
    // The log already has entries from the first frame, so the test compares its size instead of
    // expecting it to be empty.
    const size_t requests = board.Log().semiHardRequests.size();
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
    EXPECT_EQ(board.Log().semiHardRequests.size(), requests);
}

}  // namespace
}  // namespace zeltest
