/*
 * Calls the target's drawing operations and its preview directly, without a board in between. Draw
 * hands a picture to an operation field by field, and Preview reads the result back, at full size
 * as it stands or scaled down. A frame is rendered first in most tests, since the preview is
 * refused before there is one and the operations then start from a known picture.
 */
#include "framework/pixel_types.h"
#include "interfaces/image_interfaces.h"
#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

using Operations = IZelTitleRenderHelper_2;
using LayerOperation = decltype(&Operations::CopyRect);

// The target's preview at full size shows what the operations have drawn into its frame.
class OwnFrame : public testing::Test {
protected:
    Picture Preview(int width = 64, int height = 48) const {
        // Filled with blue beforehand, so pixels that the preview leaves out show up in a
        // comparison.
        Picture picture = Picture::Solid(width, height, kBlue);
        EXPECT_OK(
            preview->GetPreviewShot(width, height, TitleShotDataType_BGRA, 4 * width * height, &picture.At(0, 0).b));
        return picture;
    }

    void Draw(LayerOperation operation, const Picture& picture, CTitleShotDataType type, LONG alpha) const {
        std::vector<BYTE> bytes = Encode(picture, type);
        const LONG line = LineBytes(type, picture.Width());
        for (const LONG field : {0, 1}) {
            // Field 1 starts one line further down, and both step over every other line. For 8
            // lines, each field spans 7 from its first to its last, hence the byte count. This
            // holds for even heights only, and the even top edge 4 keeps the fields of picture and
            // frame in step.
            EXPECT_OK((*operations.*operation)(field, 8, 4, 8 + picture.Width(), 4 + picture.Height(),
                                               &bytes[field * line], (picture.Height() - 1) * line, 2 * line, type,
                                               alpha));
        }
    }

    Board board;
    zel::ZelComPtr<Operations> operations = board.As<Operations>();
    zel::ZelComPtr<IZelTitleServerPreview> preview = board.As<IZelTitleServerPreview>();
    Region video = Client(board).AddRegion({0, 0, 64, 48}, 1);
};

TEST_F(OwnFrame, IsClearedByFieldOrWhole) {
    video.Show(Picture::Pattern(64, 48));
    Picture expected = board.Render();
    // Field 1 holds the odd lines, so of 10 to 13 only 11 and 13 are cleared.
    EXPECT_OK(operations->ClearRectField(1, 0, 10, 20, 14));
    EXPECT_OK(operations->ClearRect(30, 21, 64, 48));
    const Picture line = Picture::Solid(20, 1, kClear);
    expected = expected.With(line, 0, 11).With(line, 0, 13).With(Picture::Solid(34, 27, kClear), 30, 21);
    EXPECT_TRUE(Matches(Preview(), expected));
}

TEST_F(OwnFrame, TakesLayersFromFrontToBack) {
    board.Render();
    const Picture front = Picture::TranslucentPattern(16, 8);
    const Picture back = Picture::Pattern(16, 8, 2);
    // The front layer is copied first and the rear one is blended in behind it, while Composite
    // takes its layers from back to front.
    Draw(&Operations::CopyRect, front, TitleShotDataType_BGRA, 200);
    Draw(&Operations::BlendRect, back, TitleShotDataType_UYVY, 100);
    const Picture expected = Composite(64, 48, {{back, 8, 4, {100, 100}}, {front, 8, 4, {200, 200}}});
    EXPECT_TRUE(Matches(Preview(), expected, kYuvTolerance));

    EXPECT_OK(operations->UnpremultiplyRect(8, 4, 24, 12));
    // The frame now holds straight colours, so they are multiplied again before the comparison.
    // The extra 1 allows for this second rounding.
    EXPECT_TRUE(Matches(Premultiplied(Preview()), expected, kYuvTolerance + 1));

    // BGR has no alpha, so the copy is opaque and nothing of the earlier layers may show through.
    Draw(&Operations::CopyRectWithAlpha, back, TitleShotDataType_BGR, 255);
    EXPECT_TRUE(Matches(Preview(), board.Blank().With(back, 8, 4)));
}

TEST_F(OwnFrame, RefusesBadArgumentsAndStaysAsItIs) {
    board.Render();
    // White, so anything drawn by mistake would stand out in the blank preview at the end.
    std::vector<BYTE> white(1 << 16, 255);
    const struct {
        LONG field;
        Rect rect;
        BYTE* source;
        LONG bytes;
        HRESULT expected;
    } cases[] = {
        {-1, {0, 0, 16, 4}, white.data(), 192, E_FAIL},       {2, {0, 0, 0, 0}, nullptr, 0, E_FAIL},
        {0, {16, 0, 16, 4}, white.data(), 192, E_INVALIDARG}, {0, {0, 4, 16, 2}, white.data(), 192, E_INVALIDARG},
        {0, {0, 0, 16, 4}, white.data(), 191, E_INVALIDARG},  {0, {0, 0, 16, 4}, nullptr, 192, E_POINTER},
        {0, {50, 0, 66, 4}, white.data(), 192, E_INVALIDARG}, {1, {0, 46, 16, 50}, white.data(), 192, E_INVALIDARG},
        {0, {-2, 0, 14, 4}, white.data(), 192, E_INVALIDARG}, {0, {0, -2, 16, 2}, white.data(), 192, E_INVALIDARG},
    };
    for (const LayerOperation operation :
         {&Operations::CopyRect, &Operations::BlendRect, &Operations::CopyRectWithAlpha, &Operations::CopyRectConvert,
          &Operations::BlendRectConvert}) {
        for (const auto& test : cases) {
            SCOPED_TRACE(&test - cases);
            const auto [x0, y0, x1, y1] = test.rect;
            EXPECT_RESULT((*operations.*operation)(test.field, x0, y0, x1, y1, test.source, test.bytes, 128,
                                                   TitleShotDataType_BGRA, 255),
                          test.expected);
        }
    }
    EXPECT_RESULT(operations->ClearRect(0, 0, 64, 49), E_INVALIDARG);
    EXPECT_RESULT(operations->UnpremultiplyRect(-1, 0, 64, 48), E_INVALIDARG);
    EXPECT_RESULT(operations->ClearRectField(2, 0, 0, 2, 2), E_FAIL);
    EXPECT_RESULT(operations->ScaleField(-1), E_FAIL);
    // The device has the size of the frame here, so there is no second frame to scale into.
    EXPECT_TRUE(FAILED(operations->ScaleFrame()));
    EXPECT_TRUE(Matches(Preview(), board.Blank()));
}

TEST_F(OwnFrame, IsScaledIntoTheDeviceFrameAsAWhole) {
    board.SetDeviceSize(32, 24);
    video.Show(Picture::Solid(64, 48, {0, 0, 255, 128}));
    board.Render();
    // Clears the device frame only. The full-size frame keeps the video, and ScaleFrame can fill
    // the device frame from it again.
    EXPECT_OK(operations->ClearFrame());
    EXPECT_TRUE(Matches(Preview(32, 24), Picture::Solid(32, 24, kClear)));
    EXPECT_OK(operations->ScaleFrame());
    EXPECT_TRUE(Matches(Preview(32, 24), Picture::Solid(32, 24, {0, 0, 128, 128})));
    EXPECT_OK(operations->UnpremultiplyFrame());
    EXPECT_TRUE(Matches(Preview(32, 24), Picture::Solid(32, 24, {0, 0, 255, 128})));

    // One field of 32 by 24 in BGRA takes 12 lines of 128 bytes, 1536 in all, and this is one byte
    // less.
    std::vector<BYTE> tooFew(32 * 4 * 12 - 1);
    EXPECT_RESULT(operations->BlendFieldFromBuffer(0, tooFew.data(), static_cast<LONG>(tooFew.size()), 32 * 4,
                                                   TitleShotDataType_BGRA, 255),
                  E_INVALIDARG);
}

TEST_F(OwnFrame, PreviewShowsWhatIsOnAirAtAnySmallerSize) {
    const Picture halves = Picture::Solid(64, 48, kRed).With(Picture::Solid(64, 24, kGreen), 0, 24);
    // A passed-through frame is not composed by the target, yet the preview has to show it just
    // the same.
    for (const Output output : {Output::kPassThrough, Output::kComposed}) {
        board.Prefer(output);
        video.Show(halves, {.type = TitleShotDataType_UYVY});
        board.Render();
        ASSERT_EQ(board.LastDelivery().output, output);
        EXPECT_TRUE(Matches(Preview(), halves, kYuvTolerance));
        const Picture small = Preview(16, 12);
        EXPECT_TRUE(Matches(small.Crop({0, 0, 16, 5}), Picture::Solid(16, 5, kRed), kYuvTolerance));
        EXPECT_TRUE(Matches(small.Crop({0, 7, 16, 12}), Picture::Solid(16, 5, kGreen), kYuvTolerance));
    }
}

TEST_F(OwnFrame, PreviewAfterCellsLeavesAChangeToBeDelivered) {
    board.SetProperty(ZelServerTargetProperty_DeliverEveryFrame, 0);
    board.Prefer(Output::kCells);
    video.Show(Picture::Pattern(64, 48));
    board.RenderFrames(4);
    video.Deactivate();
    // The preview already shows the frame without the video. That must not count as delivery, or
    // the board would keep the old picture, since unchanged frames are not sent.
    EXPECT_TRUE(Matches(Preview(), board.Blank()));

    board.Prefer(Output::kComposed);
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
}

TEST_F(OwnFrame, PreviewNeedsAFrameAndRoomForIt) {
    std::vector<BYTE> bytes(1 << 16);
    // No frame has been rendered yet, so the request fails although its arguments are good: 8 * 8
    // * 4 is 256.
    EXPECT_RESULT(preview->GetPreviewShot(8, 8, TitleShotDataType_BGRA, 256, bytes.data()), E_ACCESSDENIED);
    board.Render();
    EXPECT_RESULT(preview->GetPreviewShot(8, 8, TitleShotDataType_UYVY, 256, bytes.data()), E_INVALIDARG);
    EXPECT_RESULT(preview->GetPreviewShot(8, 8, TitleShotDataType_BGRA, 256, nullptr), E_POINTER);
    EXPECT_RESULT(preview->GetPreviewShot(8, 8, TitleShotDataType_BGRA, 255, bytes.data()), E_INVALIDARG);
    // One side too large, then the other, then both negative. The product of -8 and -8 is
    // positive, so a check of the byte count alone would let it pass.
    for (const auto& [width, height] : {std::pair{65, 8}, {8, 49}, {-8, -8}}) {
        EXPECT_RESULT(preview->GetPreviewShot(width, height, TitleShotDataType_BGRA, 1 << 16, bytes.data()),
                      E_INVALIDARG);
    }
}

// Stands in for a mixer that copies with alpha from BGRA only. At full alpha that is a plain copy.
HRESULT WINAPI CopyBgraOnly(IUnknown* /*mixer*/, BYTE* to, const BYTE* from, LONG width, LONG rows, LONG toStep,
                            LONG fromStep, LONG /*alpha*/, LONG format) {
    if (format != zel::kFormatBgra) {
        return E_NOTIMPL;
    }
    for (LONG y = 0; y < rows; ++y) {
        // Moves by the steps for each row, which may be negative for pictures stored from the
        // bottom up.
        std::copy_n(from + y * fromStep, 4 * width, to + y * toStep);
    }
    return S_OK;
}

TEST_F(OwnFrame, ConvertsUprightForAMixerThatCopiesWithAlphaFromBgraOnly) {
    constexpr int kCopyWithAlpha = 7;
    const auto mixer = Create<IZelTitleMixer3>(zelimg::CLINFO_TitleMixer3.clsid);
    const CMethodRedirect narrow(mixer.Get(), kCopyWithAlpha, CopyBgraOnly);
    // Three blue lines above five red ones, so a picture turned upside down cannot match.
    const Picture picture = Picture::Solid(16, 8, kRed).With(Picture::Solid(16, 3, kBlue), 0, 0);
    for (const CTitleShotDataType type : {TitleShotDataType_BGR, TitleShotDataType_UYVY}) {
        SCOPED_TRACE(type);
        // Removes the result of the last type, which would otherwise satisfy the comparison even
        // if nothing were drawn.
        EXPECT_OK(operations->ClearRect(0, 0, 64, 48));
        Draw(&Operations::CopyRectWithAlpha, picture, type, 255);
        EXPECT_TRUE(Matches(Preview(), board.Blank().With(picture, 8, 4), 2));
    }
}

}  // namespace
}  // namespace zeltest
