#include "tests/support/scene.h"

// Every pixel type, by each road into the queue and each output, across the borders of cells and bands.
namespace zeltest {
namespace {

constexpr CTitleShotDataType kShownTypes[] = {
    TitleShotDataType_BGRA,    TitleShotDataType_BGR,     TitleShotDataType_UYVY,         TitleShotDataType_YUY2,
    TitleShotDataType_UYVY_HD, TitleShotDataType_YUY2_HD, TitleShotDataType_BGRA_Flipped, TitleShotDataType_BGR_Flipped,
    TitleShotDataType_Y210,    TitleShotDataType_Y216,    TitleShotDataType_Zel10};
// AddShot takes all but the last.
constexpr auto kSourceTypes = std::span(kShownTypes).first<std::size(kShownTypes) - 1>();

// Neither width makes a line of three-byte pixels a multiple of four bytes.
constexpr Rect kWholeFrame{0, 0, 70, 48};
constexpr Rect kInset{6, 4, 60, 44};
constexpr Rect kOverlay{20, 10, 66, 26};
constexpr int kSmallWidth = 34;
constexpr int kSmallHeight = 26;

struct Way {
    const char* name;
    Output output;
    bool straightAlpha = false;
    CTitleShotDataType convertedTo = TitleShotDataType_BGRA;
};

constexpr Way kWays[] = {
    {"composed", Output::kComposed},
    {"composed with straight alpha", Output::kComposed, true},
    {"pass-through", Output::kPassThrough},
    {"cells", Output::kCells},
    {"cells in UYVY", Output::kCells, false, TitleShotDataType_UYVY},
    {"cells in Y210", Output::kCells, false, TitleShotDataType_Y210},
    {"cells in Y216", Output::kCells, false, TitleShotDataType_Y216},
    {"cells in Zel10", Output::kCells, false, TitleShotDataType_Zel10},
    {"region list", Output::kRegionList},
};

// What the region shows once a test has queued its shot.
struct Queued {
    Picture picture;
    bool keptWithoutAlpha;
    bool passedThroughYuv;
};

// AddShot softens the upper and the lower edge of a smaller picture by a line at half its alpha.
Picture WithSoftEdges(const Picture& shot, const Rect& rect) {
    Picture result = Centred(shot, rect.Width(), rect.Height());
    const int left = (rect.Width() - shot.Width()) / 4 * 2;
    const int top = (rect.Height() - shot.Height()) / 4 * 2;
    for (const auto& [edge, inside] : {std::pair{top - 1, top}, {top + shot.Height(), top + shot.Height() - 1}}) {
        for (int x = left; x < left + shot.Width(); ++x) {
            result.At(x, edge) = result.At(x, inside);
            result.At(x, edge).a /= 2;
        }
    }
    return result;
}

class EveryPixelType : public testing::Test {
protected:
    using Queue = std::function<Queued(const Region& region, const Rect& rect)>;

    EveryPixelType() {
        board.AcceptEveryPixelType();
        region = client.AddRegion(kWholeFrame, 1);
        overlay.Show(overlayPicture);
    }

    Picture NextPattern(int width, int height, bool translucent) {
        return translucent ? Picture::TranslucentPattern(width, height, ++seed)
                           : Picture::Pattern(width, height, ++seed);
    }

    // Once alone over the whole frame, and once inset under another region, which cuts it into cells.
    void ExpectInPlace(const Queue& queue) {
        for (const Rect& rect : {kWholeFrame, kInset}) {
            const bool alone = rect == kWholeFrame;
            region.Place(rect);
            overlay.SetAlpha(alone ? 0 : 255);
            const Queued queued = queue(region, rect);
            std::vector<Layer> layers{{queued.picture, rect.x0, rect.y0}};
            if (!alone) {
                layers.push_back({overlayPicture, kOverlay.x0, kOverlay.y0});
            }
            const Picture expected = Composite(kWholeFrame.x1, kWholeFrame.y1, layers);
            for (const Way& way : kWays) {
                SCOPED_TRACE(testing::Message() << way.name << " in " << rect);
                ExpectFrame(way, expected, queued.passedThroughYuv);
                const bool passes = alone && queued.keptWithoutAlpha;
                EXPECT_EQ(board.LastDelivery().output,
                          way.output == Output::kPassThrough && !passes ? Output::kComposed : way.output);
            }
        }
    }

    void ExpectFrame(const Way& way, const Picture& expected, bool passedThroughYuv) {
        const bool converted = way.convertedTo != TitleShotDataType_BGRA;
        converted ? board.PreferCellsConvertedTo(way.convertedTo) : board.Prefer(way.output);
        board.Settings().straightAlpha = way.straightAlpha;
        const Picture frame = way.straightAlpha ? Premultiplied(board.Render()) : board.Render();
        const int tolerance = 3 + (passedThroughYuv ? kYuvTolerance : 0) + (converted ? kYuvTolerance : 0);
        EXPECT_TRUE(converted ? Matches(OverBlack(frame), OverBlack(expected), tolerance)
                              : Matches(frame, expected, tolerance));
    }

    Board board{VideoFormat{kWholeFrame.x1, kWholeFrame.y1}.InBands(3)};
    Client client{board};
    Region region;
    Region overlay = client.AddRegion(kOverlay, 2);
    Picture overlayPicture = Picture::TranslucentPattern(kOverlay.Width(), kOverlay.Height(), 1000);
    uint32_t seed = 0;
};

TEST_F(EveryPixelType, ComesOutInPlaceWhenWrittenDirectly) {
    for (const CTitleShotDataType type : kShownTypes) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ExpectInPlace([&](const Region& into, const Rect& rect) {
            const Picture picture = NextPattern(rect.Width(), rect.Height(), HasAlpha(type));
            into.Show(picture, {.type = type});
            return Queued{picture, !HasAlpha(type), IsYuv(type)};
        });
    }
}

TEST_F(EveryPixelType, ComesOutCentredWhenWrittenSmaller) {
    for (const CTitleShotDataType type : kShownTypes) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ExpectInPlace([&](const Region& into, const Rect& rect) {
            const Picture picture = NextPattern(kSmallWidth, kSmallHeight, HasAlpha(type));
            into.Show(picture, {.type = type});
            return Queued{Centred(picture, rect.Width(), rect.Height()), false, IsYuv(type)};
        });
    }
}

TEST_F(EveryPixelType, ComesOutInPlaceWhenAddedAsEveryOtherType) {
    for (const CTitleShotDataType source : kSourceTypes) {
        for (const CTitleShotDataType stored : kShownTypes) {
            SCOPED_TRACE(testing::Message() << "type " << source << " as " << stored);
            const bool storedAsBgra =
                HasAlpha(stored) || stored == TitleShotDataType_BGR_Flipped || stored == TitleShotDataType_Zel10;
            ExpectInPlace([&](const Region& into, const Rect& rect) {
                const Picture picture = NextPattern(rect.Width(), rect.Height(), HasAlpha(source) && HasAlpha(stored));
                EXPECT_OK(into.AddShot(picture, {.type = source}, stored));
                return Queued{picture, !storedAsBgra, IsYuv(source) || IsYuv(stored)};
            });
        }
    }
}

TEST_F(EveryPixelType, ComesOutCentredWhenAddedSmaller) {
    for (const CTitleShotDataType source : kSourceTypes) {
        SCOPED_TRACE(testing::Message() << "type " << source);
        ExpectInPlace([&](const Region& into, const Rect& rect) {
            const Picture picture = NextPattern(kSmallWidth, kSmallHeight, HasAlpha(source));
            EXPECT_OK(into.AddShot(picture, {.type = source}, source));
            return Queued{WithSoftEdges(picture, rect), false, IsYuv(source)};
        });
    }
}

TEST_F(EveryPixelType, KeepsItsTopLeftPartWhenLarger) {
    for (const CTitleShotDataType type : kSourceTypes) {
        for (const bool added : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << (added ? ", added" : ""));
            ExpectInPlace([&](const Region& into, const Rect& rect) {
                const Picture picture = NextPattern(rect.Width() + 6, rect.Height() + 3, false);
                added ? Require(into.AddShot(picture, {.type = type}), "AddShot") : into.Show(picture, {.type = type});
                return Queued{picture.Crop({0, 0, rect.Width(), rect.Height()}), !added && !HasAlpha(type),
                              IsYuv(type)};
            });
        }
    }
}

}  // namespace
}  // namespace zeltest
