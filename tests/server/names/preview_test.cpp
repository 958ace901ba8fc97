/*
 * Checks the preview of a region's current shot, asked for by name or from the region itself. A
 * test shows a picture, renders a frame so that the shot becomes current, and then compares the
 * preview with what the region's rectangle should hold. Other tests cover scaling, a region
 * resized between frames, a picture that the board supplies on demand, and the sizes and buffers
 * that are refused.
 */
#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

constexpr Rect kPlace{8, 4, 40, 20};
constexpr auto kBgra = TitleShotDataType_BGRA;

class RegionPreview : public NameScene {
protected:
    // The region member already exists here, since members are initialised before the
    // constructor's body runs.
    RegionPreview() { region.Name(L"Cam"); }

    HRESULT Ask(const wchar_t* name, int width, int height) {
        // The green fill makes any pixel that the call leaves unwritten show up as a difference.
        preview = Picture::Solid(width, height, kGreen);
        return names->GetPreviewRegionShot(Bstr(name), width, height, kBgra, width * height * 4, &preview.At(0, 0).b);
    }

    const Region region = client.AddRegion(kPlace, 1);
    Picture preview;
};

TEST_F(RegionPreview, ShowsThePictureAsItStandsInItsRegion) {
    const Picture whole = Picture::Pattern(32, 16);
    const Picture small = Picture::Pattern(10, 6);
    const Picture large = Picture::Pattern(40, 20);
    // The region is 32 by 16. A picture of that size fills it, a smaller one is centred, and a
    // larger one loses what lies beyond the first 32 columns and 16 rows.
    const struct {
        Picture shot;
        CTitleShotDataType type;
        Picture expected;
    } cases[] = {{whole, kBgra, whole},
                 {whole, TitleShotDataType_BGRA_Flipped, whole},
                 {whole, TitleShotDataType_UYVY_HD, whole},
                 {small, kBgra, Centred(small, 32, 16)},
                 {small, TitleShotDataType_YUY2_HD, Centred(small, 32, 16)},
                 {large, kBgra, large.Crop(whole.Bounds())}};
    // The expected pictures are at full strength, so the preview has to ignore the region's alpha.
    region.SetAlpha(10);
    for (const auto& [shot, type, expected] : cases) {
        SCOPED_TRACE(testing::Message() << shot.Bounds() << " of type " << type);
        region.Show(shot, {.type = type});
        board.Render();
        ASSERT_OK(Ask(L"Cam", 32, 16));
        EXPECT_TRUE(Matches(preview, expected, IsYuv(type) ? kYuvTolerance : 0));
    }
}

TEST_F(RegionPreview, IsScaledToTheSizeAskedFor) {
    const Picture halves = Picture::Solid(32, 16, kRed).With(Picture::Solid(32, 8, kBlue), 0, 8);
    for (const CTitleShotDataType type : {kBgra, TitleShotDataType_BGRA_Flipped, TitleShotDataType_UYVY_HD}) {
        SCOPED_TRACE(type);
        region.Show(halves, {.type = type});
        board.Render();
        ASSERT_OK(Ask(L"RAux Cam", 16, 8));
        // Halving the height puts the border between red and blue at row 4. Rows 3 and 4 are left
        // out because scaling may mix the colours there.
        EXPECT_TRUE(Matches(preview.Crop({0, 0, 16, 3}), Picture::Solid(16, 3, kRed), kYuvTolerance));
        EXPECT_TRUE(Matches(preview.Crop({0, 5, 16, 8}), Picture::Solid(16, 3, kBlue), kYuvTolerance));
    }
}

TEST_F(RegionPreview, ReadsNoMoreThanTheShotHoldsWhenTheRegionChangesBetweenFrames) {
    const Picture shot = Picture::Pattern(32, 16);
    region.Show(shot);
    board.Render();
    // No frame follows the resize, so the shot is still 32 by 16 while the region is 64 by 48. The
    // preview has to go by the shot's own size and centre it.
    region.Place({0, 0, 64, 48});
    ASSERT_OK(Ask(L"Cam", 64, 48));
    EXPECT_TRUE(Matches(preview, Centred(shot, 64, 48)));

    ASSERT_OK(region->FlushAllShots());
    EXPECT_RESULT(Ask(L"Cam", 64, 48), E_PENDING);
}

TEST_F(RegionPreview, KeepsTheBoardSupplyingItsPictureForASecond) {
    const Picture supplied = Picture::Pattern(64, 48);
    board.Offer(Helper::kSemiHard);
    board.SetProperty(ZelServerTargetProperty_SemiHardDataType, TitleShotDataType_UYVY_HD);
    board.Supply(L"Input", supplied, TitleShotDataType_UYVY_HD);
    const Region input = client.CreateBackground(L"Input", 2, ZelBackgroundRegion_BoardPicture);
    // There is no picture yet, but asking is what makes the board request one.
    EXPECT_RESULT(Ask(L"Input", 64, 48), E_PENDING);
    // The board still wants the picture in the 26th frame after the request and no longer in the
    // 27th. What was supplied by then can still be previewed.
    board.RenderFrames(26);
    EXPECT_TRUE(board.Log().semiHardRequests.back().wanted);
    board.Render();
    EXPECT_FALSE(board.Log().semiHardRequests.back().wanted);
    ASSERT_OK(Ask(L"Input", 64, 48));
    EXPECT_TRUE(Matches(preview, supplied, kYuvTolerance));
}

TEST_F(RegionPreview, IsRefusedWithoutAPictureOrRoomForIt) {
    const BareRegion bare(board, kPlace, 2);
    const auto previews = bare.As<IZelTitleServerPreview>();
    // 66 times 50 pixels of 4 bytes make 13200, enough for the larger sizes below, so those are
    // not refused for lack of room.
    std::vector<BYTE> buffer(size_t{66} * 50 * 4);
    EXPECT_RESULT(previews->GetPreviewShot(8, 8, kBgra, 256, buffer.data()), E_PENDING);
    bare.Show(Picture::Pattern(32, 16), 0);
    board.Render();
    EXPECT_OK(previews->GetPreviewShot(8, 8, kBgra, 256, buffer.data()));
    EXPECT_RESULT(previews->GetPreviewShot(8, 8, kBgra, 256, nullptr), E_POINTER);
    EXPECT_RESULT(previews->GetPreviewShot(8, 8, TitleShotDataType_UYVY, 256, buffer.data()), E_INVALIDARG);
    // An 8 by 8 preview needs 256 bytes, so 255 is one short. Two negative sides also multiply to
    // 256 and have to be caught by their sign, and 0x10000 squared times 4 comes to 0 in 32 bits,
    // which would seem to fit any buffer.
    const std::tuple<LONG, LONG, LONG> misfits[] = {
        {8, 8, 255}, {-8, -8, 256}, {66, 8, 13200}, {8, 50, 13200}, {0x10000, 0x10000, 256}};
    for (const auto& [dx, dy, cb] : misfits) {
        EXPECT_RESULT(previews->GetPreviewShot(dx, dy, kBgra, cb, buffer.data()), E_INVALIDARG) << dx << "x" << dy;
    }
    // Taking the region off the air makes its preview unavailable again, although it had a shot
    // before.
    ASSERT_OK(bare->SetActive(0, 0, 0));
    EXPECT_RESULT(previews->GetPreviewShot(8, 8, kBgra, 256, buffer.data()), E_PENDING);
}

}  // namespace
}  // namespace zeltest
