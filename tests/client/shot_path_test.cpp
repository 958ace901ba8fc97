#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "interfaces/image_interfaces.h"
#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr auto kBgra = TitleShotDataType_BGRA;
constexpr auto kBgr = TitleShotDataType_BGR;
constexpr auto kUyvy = TitleShotDataType_UYVY;
constexpr auto kYuy2 = TitleShotDataType_YUY2;
constexpr auto kUyvyHd = TitleShotDataType_UYVY_HD;
constexpr auto kYuy2Hd = TitleShotDataType_YUY2_HD;
constexpr auto kPremultiplied = TitleShotDataType_BGRA_Premult;
constexpr auto kBgraFlipped = TitleShotDataType_BGRA_Flipped;
constexpr auto kBgrFlipped = TitleShotDataType_BGR_Flipped;
constexpr auto kY210 = TitleShotDataType_Y210;
constexpr auto kY216 = TitleShotDataType_Y216;
constexpr auto kZel10 = TitleShotDataType_Zel10;

using Bytes = std::vector<BYTE>;

// Looks at the queue space that a region's next shot will take.
class CNextShot {
public:
    explicit CNextShot(const Region& region) {
        ULONG granted = 0;
        Require(region->GetShotBuff(kSize, kSize, &m_pSpace, &granted, 0), "GetShotBuff");
        std::fill_n(m_pSpace, kSize, kUnwritten);
    }

    // The shot has to have left what follows these bytes alone.
    Bytes Stored(size_t size) const {
        EXPECT_TRUE(std::all_of(m_pSpace + size, m_pSpace + kSize, [](BYTE byte) { return byte == kUnwritten; }));
        return {m_pSpace, m_pSpace + size};
    }

    Picture Stored(CTitleShotDataType type, int width, int height) const {
        const int line = LineBytes(type, width);
        const Bytes bytes = Stored(static_cast<size_t>(line) * height);
        Picture picture = Picture::Solid(width, height, kClear);
        for (int y = 0; y < height; ++y) {
            DecodeLine(&bytes[static_cast<size_t>(line) * y], type, width,
                       &picture.At(0, IsFlipped(type) ? height - 1 - y : y));
        }
        return picture;
    }

private:
    static constexpr ULONG kSize = 4096;
    static constexpr BYTE kUnwritten = 0xCD;

    BYTE* m_pSpace = nullptr;
};

class ShotPath : public testing::Test {
protected:
    ShotPath() {
        m_Board.AcceptEveryPixelType();
        m_Board.Prefer(Output::kRegionList);
        m_Board.SetProperty(ZelServerTargetProperty_AlignmentDX, 1);
        m_Board.SetProperty(ZelServerTargetProperty_AlignmentDY, 1);
    }

    Region RegionOfSize(int width, int height) { return m_Client.AddRegion({2, 2, 2 + width, 2 + height}, ++m_nDepth); }

    // A background of the frame's size whose shots all get this type.
    Region BackgroundOfType(CTitleShotDataType type) {
        Region region = m_Client.CreateRegion();
        Require(region.As<IZelTitleRegionBackground>()->SetBackground(nullptr, ++m_nDepth, 0, type), "SetBackground");
        return region;
    }

    // The shot of the only region, as the board gets it in the next frame.
    CRenderRegionInfo Delivered() {
        m_Board.Render();
        return m_Board.LastDelivery().regions.at(0);
    }

    Board m_Board{{.width = 24, .height = 16}};
    Client m_Client{m_Board};
    LONG m_nDepth = 0;
};

TEST_F(ShotPath, StoresEverySourceTypeUprightInEveryTypeThatTheServerReads) {
    const std::pair<CTitleShotDataType, CTitleShotDataType> destinations[] = {
        {kBgra, kBgra},       {kBgr, kBgr},       {kUyvy, kUyvy},
        {kYuy2, kYuy2},       {kUyvyHd, kUyvyHd}, {kYuy2Hd, kYuy2Hd},
        {kY210, kY210},       {kY216, kY216},     {kBgraFlipped, kBgraFlipped},
        {kBgrFlipped, kBgra}, {kZel10, kBgra},    {kPremultiplied, kBgra}};
    const Region region = RegionOfSize(10, 6);
    const Picture picture = Picture::Pattern(10, 6);
    for (const auto source : {kBgra, kBgr, kUyvy, kYuy2, kUyvyHd, kYuy2Hd, kBgraFlipped, kBgrFlipped, kY210, kY216}) {
        for (const auto& [wanted, stored] : destinations) {
            SCOPED_TRACE(testing::Message() << "type " << source << " into type " << wanted);
            const CNextShot shot(region);
            ASSERT_OK(region.AddShot(picture, {.type = source}, wanted));
            const int tolerance = IsYuv(source) || IsYuv(stored) ? kYuvTolerance : 0;
            EXPECT_TRUE(Matches(shot.Stored(stored, 10, 6), picture, tolerance));
            EXPECT_EQ(Delivered().DataType, stored == kBgraFlipped ? kBgra : stored);
        }
    }
}

Picture HalfAlphaRow(const Picture& picture, int y) {
    Picture row = picture.Crop({0, y, picture.Width(), y + 1});
    for (int x = 0; x < row.Width(); ++x) {
        row.At(x, 0).a /= 2;
    }
    return row;
}

TEST_F(ShotPath, CentresAndClipsAPictureBetweenTransparentBordersWithSoftEdges) {
    const struct {
        const char* what;
        int dx, dy;
        Rect placed;  // In a region of 14 by 11.
        bool softTop, softBottom;
    } cases[] = {
        {"smaller, at even offsets", 6, 3, {4, 4, 10, 7}, true, true},
        {"odd offsets are rounded down", 8, 5, {2, 2, 10, 7}, true, true},
        {"an odd width loses a column", 7, 8, {4, 0, 10, 8}, false, true},
        {"a single border line stays clear", 14, 10, {0, 0, 14, 10}, false, false},
        {"wider but lower", 20, 2, {0, 4, 14, 6}, true, true},
        {"narrower but higher", 4, 15, {4, 0, 8, 11}, false, false},
        {"larger keeps its top left", 17, 13, {0, 0, 14, 11}, false, false},
        {"narrower than a pair", 1, 1, {6, 4, 6, 5}, true, true},
    };
    const Region region = RegionOfSize(14, 11);
    for (const auto& [what, dx, dy, placed, softTop, softBottom] : cases) {
        const Picture picture = Picture::TranslucentPattern(dx, dy);
        const Picture part = picture.Crop({0, 0, placed.Width(), placed.Height()});
        Picture expected = Picture::Solid(14, 11, kClear).With(part, placed.x0, placed.y0);
        expected = softTop ? expected.With(HalfAlphaRow(part, 0), placed.x0, placed.y0 - 1) : expected;
        expected = softBottom ? expected.With(HalfAlphaRow(part, part.Height() - 1), placed.x0, placed.y1) : expected;
        for (const auto source : {kBgra, kBgraFlipped}) {
            SCOPED_TRACE(testing::Message() << what << ", type " << source);
            const CNextShot shot(region);
            // A picture that leaves borders becomes BGRA whatever is asked for.
            ASSERT_OK(region.AddShot(picture, {.type = source}, dx < 14 || dy < 11 ? kUyvy : kBgra));
            EXPECT_TRUE(Matches(shot.Stored(kBgra, 14, 11), expected));
            const CRenderRegionInfo delivered = Delivered();
            EXPECT_EQ(std::tuple(delivered.DataType, delivered.dx, delivered.dy), std::tuple(kBgra, 14, 11));
        }
    }
}

TEST_F(ShotPath, EndsEachUnpaddedLineOfAnOddWidthWithABlackPixel) {
    const std::pair<CTitleShotDataType, Bytes> cases[] = {{kBgr, {0, 0, 0}},
                                                          {kBgraFlipped, {0, 0, 0, 0}},
                                                          {kUyvy, {128, 16}},
                                                          {kYuy2, {16, 128}},
                                                          {kY216, {0, 16, 0, 128}}};
    const Region region = RegionOfSize(7, 5);
    const Picture picture = Picture::Pattern(8, 5);
    for (const auto& [type, black] : cases) {
        SCOPED_TRACE(type);
        const Bytes lines = Encode(picture.Crop({0, 0, 6, 5}), type);
        Bytes expected;
        for (auto line = lines.begin(); line != lines.end(); line += LineBytes(type, 6)) {
            expected.insert(expected.end(), line, line + LineBytes(type, 6));
            expected.insert(expected.end(), black.begin(), black.end());
        }
        const CNextShot shot(region);
        ASSERT_OK(region.AddShot(picture, {.type = type}, type));
        EXPECT_EQ(shot.Stored(expected.size()), expected);
    }
}

// A picture of 24 by 16 with 8 by 4 of one pair of pixels in its middle, and lines of another above and below that.
Bytes FramedYuv(const Bytes& border, const Bytes& edge, const Bytes& inside) {
    Bytes bytes;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; x += 2) {
            const bool beside = x < 8 || x >= 16 || y < 5 || y > 10;
            const Bytes& pair = beside ? border : y == 5 || y == 10 ? edge : inside;
            bytes.insert(bytes.end(), pair.begin(), pair.end());
        }
    }
    return bytes;
}

TEST_F(ShotPath, FramesASmallBackgroundInBlackAndFadesItsEdges) {
    const Bytes deepBlack{0, 0x10, 0, 0x80, 0, 0x10, 0, 0x80};
    const struct {
        CTitleShotDataType type;
        Bytes black, edge, inside;
    } cases[] = {
        {kUyvy, {128, 16, 128, 16}, {89, 108, 184, 125}, {51, 201, 240, 235}},
        {kYuy2Hd, {16, 128, 16, 128}, {108, 89, 125, 184}, {201, 51, 235, 240}},
        {kY216,
         deepBlack,
         {0x81, 0x6C, 0x7F, 0x59, 0, 0x10, 0x20, 0x80},
         {0x03, 0xC9, 0xFF, 0x32, 0, 0x10, 0x40, 0x80}},
        {kY210, deepBlack, {0x80, 0x6C, 0x40, 0x59, 0, 0x10, 0, 0x80}, {0x40, 0xC9, 0xC0, 0x32, 0, 0x10, 0x40, 0x80}},
    };
    for (const auto& [type, black, edge, inside] : cases) {
        SCOPED_TRACE(type);
        Bytes line;
        for (int pair = 0; pair < 4; ++pair) {
            line.insert(line.end(), inside.begin(), inside.end());
        }
        const Region background = BackgroundOfType(type);
        const CNextShot shot(background);
        CTitleShotInfoEx info{0, kBgra, 0, 8, 4, 255, 1};
        ASSERT_OK(background->AddShot(type, line.data(), static_cast<ULONG>(line.size()), 0, &info, 0));
        const Bytes expected = FramedYuv(black, edge, inside);
        EXPECT_EQ(shot.Stored(expected.size()), expected);
    }
}

TEST_F(ShotPath, ReadsAnyStrideAndNeverPastTheSizeGiven) {
    const Picture wide = Picture::Pattern(10, 4);
    Bytes upright = Encode(wide, kBgra);
    Bytes flipped = Encode(wide, kBgraFlipped);
    const struct {
        const char* what;
        CTitleShotDataType type;
        BYTE* data;
        ULONG cb;
        LONG stride;
        HRESULT result;
    } cases[] = {
        {"padding on all lines but the last", kBgra, upright.data(), 144, 40, S_OK},
        {"a byte short", kBgra, upright.data(), 143, 40, E_INVALIDARG},
        {"flipped", kBgraFlipped, flipped.data(), 144, 40, S_OK},
        {"flipped and a byte short", kBgraFlipped, flipped.data(), 143, 40, E_INVALIDARG},
        {"no size given", kBgra, upright.data(), 0, 40, S_OK},
        {"upwards from the last line", kBgra, &flipped[120], 40, -40, S_OK},
        {"a stride that overflows 32 bits", kBgra, upright.data(), 160, 0x55555556, E_INVALIDARG},
        {"a stride that has no opposite", kBgraFlipped, flipped.data(), 160, -MAXLONG - 1, E_INVALIDARG},
    };
    const Region region = RegionOfSize(6, 4);
    for (const auto& [what, type, data, cb, stride, result] : cases) {
        SCOPED_TRACE(what);
        const CNextShot shot(region);
        CTitleShotInfoEx info{0, kBgra, 0, 6, 4, 255, 1};
        EXPECT_RESULT(region->AddShot(type, data, cb, stride, &info, 0), result);
        EXPECT_EQ(shot.Stored(result == S_OK ? 96 : 0),
                  result == S_OK ? Encode(wide.Crop({0, 0, 6, 4}), kBgra) : Bytes{});
    }
}

// The sequence number that the region's next shot gets, which counts its commits. It uses that number up.
LONG NextSequenceNumber(const Region& region, CTitleShotInfoEx info) {
    const CNextShot space(region);
    Require(region->ConfirmShotSizeEx(0, 64, &info), "ConfirmShotSizeEx");
    return info.SequenceNumber;
}

TEST_F(ShotPath, RefusesWhatItCannotStoreAndCommitsNothing) {
    const Region plain = RegionOfSize(4, 4);
    const Region forcedZel10 = BackgroundOfType(kZel10);
    const Region forcedBgra = BackgroundOfType(kBgra);
    ASSERT_OK(m_Board.As<IZelTitleServerVideoFormats>()->SetTargetVideoFormatsMask(TitleShotDataType_UYVY_m));
    const Region uyvyOnly = RegionOfSize(4, 4);
    const CTitleShotInfoEx good{77, kBgra, 0, 4, 4, 255, 1};
    struct {
        const char* what;
        const Region& region;
        CTitleShotDataType source;
        CTitleShotInfoEx info;
    } cases[] = {
        {"a premultiplied source", plain, kPremultiplied, good},
        {"a Zel10 source", plain, kZel10, good},
        {"an unknown source", plain, static_cast<CTitleShotDataType>(15), good},
        {"no width", plain, kBgra, {0, kBgra, 0, 0, 4, 255, 1}},
        {"a negative height", plain, kBgraFlipped, {0, kBgra, 0, 4, -4, 255, 1}},
        {"too much alpha", plain, kBgra, {0, kBgra, 0, 4, 4, 256, 1}},
        {"a negative alpha", plain, kBgra, {0, kBgra, 0, 4, 4, -1, 1}},
        {"borders without BGRA", uyvyOnly, kBgra, {0, kUyvy, 0, 2, 2, 255, 1}},
        {"a Zel10 background", forcedZel10, kBgra, good},
        {"a BGRA background", forcedBgra, kBgra, good},
    };
    std::array<BYTE, 64> picture{};
    for (auto& [what, region, source, info] : cases) {
        SCOPED_TRACE(what);
        EXPECT_RESULT(region->AddShot(source, picture.data(), 0, 16, &info, 0), E_INVALIDARG);
    }
    EXPECT_EQ(NextSequenceNumber(plain, good), 1);
    EXPECT_EQ(NextSequenceNumber(plain, good), 2);
    EXPECT_EQ(NextSequenceNumber(uyvyOnly, {0, kUyvy, 0, 4, 4, 255, 1}), 1);
}

HRESULT WINAPI FailToConvert() {
    return E_ABORT;
}

TEST_F(ShotPath, AnswersAFailedConversionAndKeepsTheShotBefore) {
    constexpr int kConvert = 3;
    const Region region = RegionOfSize(4, 4);
    ASSERT_OK(region.AddShot(Picture::Solid(4, 4, kRed)));
    {
        const auto converter = Create<IZelConvertImage>(zelimg::CLINFO_ConvertImage.clsid);
        const CMethodRedirect convert(converter.Get(), kConvert, FailToConvert);
        EXPECT_RESULT(region.AddShot(Picture::Solid(4, 4, kBlue)), E_ABORT);
    }
    m_Board.Prefer(Output::kComposed);
    EXPECT_EQ(m_Board.Render().At(2, 2), kRed);
}

TEST_F(ShotPath, TellsWhetherAShotOfATypeStillFits) {
    // Room for one shot of BGRA and one of UYVY.
    const Region region = m_Client.CreateRegion(24 * 16 * 6);
    region.Place({0, 0, 24, 16});
    const auto fits = [&](CTitleShotDataType type) {
        signed char available = -1;
        EXPECT_OK(region->CheckIfShotSpaceAvailable(type, &available));
        return static_cast<int>(available);
    };
    const Picture picture = Picture::Pattern(24, 16);
    EXPECT_EQ(fits(kBgra), 1);
    ASSERT_OK(region.AddShot(picture));
    EXPECT_EQ(fits(kBgra), 0);
    EXPECT_RESULT(region.AddShot(picture), E_OUTOFMEMORY);
    EXPECT_EQ(fits(kUyvy), 1);
    EXPECT_OK(region.AddShot(picture, {}, kUyvy));
    ASSERT_OK(region->FlushAllShots());
    EXPECT_EQ(fits(kBgra), 1);
}

TEST_F(ShotPath, TakesAWrittenBackgroundShotOnlyAsYuvOfTheFrameSize) {
    const Region background = m_Client.CreateBackground(L"Camera", -1);
    const Bytes bytes(24 * 16 * 4);
    EXPECT_RESULT(background.Commit(bytes, {0, kBgra, 0, 24, 16, 255, 1}), E_INVALIDARG);
    EXPECT_RESULT(background.Commit(bytes, {0, kUyvy, 0, 22, 16, 255, 1}), E_INVALIDARG);
    EXPECT_RESULT(background.Commit(bytes, {0, kUyvy, 0, 24, 18, 255, 1}), E_INVALIDARG);
    EXPECT_OK(background.Commit(bytes, {0, kY216, 0, 24, 16, 255, 1}));
}

TEST_F(ShotPath, ConfirmsAShortDescriptionAsOpaqueAndSkipsWhatItIsToldTo) {
    const Region region = RegionOfSize(4, 2);
    const Picture picture = Picture::Pattern(4, 2);
    BYTE* space = nullptr;
    ULONG granted = 0;
    ASSERT_OK(region->GetShotBuff(44, 44, &space, &granted, 0));
    std::ranges::copy(Encode(picture, kBgra), space + 12);
    CTitleShotInfo info{kBgra, 0, 4, 2};
    EXPECT_RESULT(region->ConfirmShotSize(13, 32, &info), E_INVALIDARG);
    ASSERT_OK(region->ConfirmShotSize(12, 32, &info));

    // Late by the second frame, and still shown whole.
    region.ShowLateShotsByHalf();
    m_Board.Prefer(Output::kComposed);
    EXPECT_TRUE(Matches(m_Board.RenderFrames(2).Crop({2, 2, 6, 4}), picture));
}

}  // namespace
}  // namespace zeltest
