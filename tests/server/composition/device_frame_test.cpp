/*
 * Checks the frame that a board receives when its size differs from that of the target's format.
 * The fixture puts one title into the top left quarter, and the tests change the device size, the
 * kind of alpha or the background and render several frames after each change. This way both the
 * first frame after a change and the unchanged ones that follow are compared.
 */
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Pixel kHalfRed{0, 0, 255, 128};

// A title fills the top left quarter of the frame.
class DeviceFrame : public testing::Test {
protected:
    // Scaling blurs the title's edges, so the comparison keeps away from them.
    static void ExpectQuarter(const Picture& frame, const Picture& titled, const Picture& bare, int tolerance) {
        ASSERT_EQ(frame.Bounds(), bare.Bounds());
        const int width = frame.Width();
        const int height = frame.Height();
        // The title's edge lies at one half, so an eighth of the frame is left out on either side
        // of it. At a width of 64 the columns 0 to 23 have to show the title and those from 40 on
        // the bare frame.
        const Rect inside{0, 0, width * 3 / 8, height * 3 / 8};
        EXPECT_TRUE(Matches(frame.Crop(inside), titled.Crop(inside), tolerance));
        for (const Rect& outside : {Rect{width * 5 / 8, 0, width, height}, Rect{0, height * 5 / 8, width, height}}) {
            EXPECT_TRUE(Matches(frame.Crop(outside), bare.Crop(outside), tolerance));
        }
    }

    Region BackgroundShowing(const Picture& picture) const {
        const Region background = client.CreateBackground(L"video", -1);
        background.SetAlpha(255);
        background.Activate();
        // The picture passes through UYVY, so comparisons with patterned video need the YUV
        // tolerance.
        background.Show(picture, {.type = TitleShotDataType_UYVY});
        return background;
    }

    Board board{VideoFormat{}.InBands(3)};
    Client client{board};
    Region title = client.AddRegion({0, 0, 32, 24}, 1);
};

TEST_F(DeviceFrame, IsTheFrameScaledToAnySize) {
    title.Show(Picture::Solid(32, 24, kRed));
    // Begins and ends at the format's own size, where the frame is drawn in three bands. The sizes
    // between are smaller, larger, and narrower but taller.
    for (const auto& [width, height] : {std::pair{64, 48}, {32, 32}, {256, 160}, {48, 96}, {64, 48}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        board.SetDeviceSize(width, height);
        for (int frame = 0; frame < 4; ++frame) {
            ExpectQuarter(board.Render(), Picture::Solid(width, height, kRed), Picture::Solid(width, height, kClear),
                          0);
        }
        // Lines may be padded, so the stride has only a lower bound, but the byte count has to
        // follow from the stride.
        EXPECT_GE(board.LastDelivery().stride, 4 * width);
        EXPECT_EQ(board.LastDelivery().cb, board.LastDelivery().stride * height);
    }
    board.SetDeviceSize(32, 32);
    board.Render();
    title.Deactivate();
    EXPECT_TRUE(Matches(board.Render(), Picture::Solid(32, 32, kClear)));
}

TEST_F(DeviceFrame, KeepsTheFieldsApart) {
    board.SetDeviceSize(96, 96);
    title.Show(Picture::Solid(32, 24, kWhite));
    // The fade runs from 255 to 0 within one shot. The first field still has 255 and the second is
    // halfway, at 255 - 127 = 128. Scaling 48 lines to 96 must not mix the two, so neighbouring
    // lines keep different alphas.
    title.Fade(0, 0, -1);
    EXPECT_EQ(board.Render().At(4, 4).a, 255);
    EXPECT_EQ(board.Frame().At(4, 5).a, 128);
}

TEST_F(DeviceFrame, HasItsBackgroundUnscaledBehindTheTitles) {
    board.SetDeviceSize(96, 80);
    const Picture video = Picture::Pattern(96, 80);
    const Region background = BackgroundShowing(video);
    // A background takes the size of the device and not the 64 by 48 of the format.
    EXPECT_EQ(RectOf(background.Placement()), video.Bounds());
    EXPECT_TRUE(Matches(board.RenderFrames(4), video, kYuvTolerance));

    title.Show(Picture::Solid(32, 24, kHalfRed));
    const Picture titled = Composite(96, 80, {{video}, {Picture::Solid(96, 80, kHalfRed)}});
    for (int frame = 0; frame < 4; ++frame) {
        ExpectQuarter(board.Render(), titled, video, kYuvTolerance + 1);
    }
}

TEST_F(DeviceFrame, FollowsTheKindOfAlphaOfAStillPicture) {
    board.SetDeviceSize(32, 32);
    title.Show(Picture::Solid(32, 24, kHalfRed));
    for (const bool straight : {false, true, false}) {
        board.Settings().straightAlpha = straight;
        for (int frame = 0; frame < 4; ++frame) {
            // In premultiplied form the red becomes 255 * 128 / 255 = 128. The picture never
            // changes here, so the setting alone has to bring about the new drawing.
            EXPECT_EQ(board.Render().At(2, 2), straight ? kHalfRed : (Pixel{0, 0, 128, 128}));
        }
    }
}

TEST_F(DeviceFrame, NeverReadsOutsideABackgroundThatWasMadeForAnotherSize) {
    board.SetDeviceSize(32, 24);
    const Region background = BackgroundShowing(Picture::Solid(32, 24, kWhite));
    board.Render();
    board.Prefer(Output::kPassThrough);
    // The picture holds 32 by 24 pixels, and 640 by 480 would need 400 times as many. A pixel that
    // is neither white nor clear would come from memory outside the picture.
    for (const auto& [width, height] : {std::pair{640, 480}, {64, 48}, {16, 12}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        board.SetDeviceSize(width, height);
        const Picture& frame = board.Render();
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                ASSERT_TRUE(frame.At(x, y) == kWhite || frame.At(x, y) == kClear) << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace zeltest
