/*
 * The tests render shots on a board and compare the frame with a picture worked out by other
 * means. In the fixture's tests a callback queues a shot and returns what the region should then
 * show; the fixture places the region, composites the expected frame and renders the shot once for
 * each output. The tests of YUV shots go without the fixture: they commit hand-picked pairs of
 * pixels to a narrow frame whose regions may start at odd columns, and check that a pixel keeps
 * its colour wherever the shot or its cells are cut.
 */
#include "tests/support/scene.h"

// Every pixel type, by each road into the queue and each output, across the borders of cells and bands.
namespace zeltest {
namespace {

// Zel10 has to stay last, as kSourceTypes is made by dropping the last entry. A new type that
// AddShot can take goes before it.
constexpr CTitleShotDataType kShownTypes[] = {
    TitleShotDataType_BGRA,    TitleShotDataType_BGR,     TitleShotDataType_UYVY,         TitleShotDataType_YUY2,
    TitleShotDataType_UYVY_HD, TitleShotDataType_YUY2_HD, TitleShotDataType_BGRA_Flipped, TitleShotDataType_BGR_Flipped,
    TitleShotDataType_Y210,    TitleShotDataType_Y216,    TitleShotDataType_Zel10};
// AddShot takes all but the last.
constexpr auto kSourceTypes = std::span(kShownTypes).first<std::size(kShownTypes) - 1>();

// Neither width makes a line of three-byte pixels a multiple of four bytes.
constexpr Rect kWholeFrame{0, 0, 70, 48};
// It is 54 pixels wide, so a line of three-byte pixels has 162 bytes, two past a multiple of four,
// just as the 210 bytes of a whole line are.
constexpr Rect kInset{6, 4, 60, 44};
// It covers columns 20 to 60 of the inset region and sticks out by six columns on the right, so it
// is blended both over the region and over the empty frame.
constexpr Rect kOverlay{20, 10, 66, 26};
// The small shot leaves room on each side even in the inset region: 54 - 34 = 20 columns and 40 -
// 26 = 14 lines are spare.
constexpr int kSmallWidth = 34;
constexpr int kSmallHeight = 26;

// One way to get a frame out of the board. If the cells are converted, the output is not asked for
// by itself but is still the one that the delivery is checked against.
struct Way {
    const char* name;
    Output output;
    bool straightAlpha = false;
    // BGRA doubles as the sign that nothing is converted.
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
    // It has the size of the region, because ExpectInPlace lays it down at the region's top left
    // corner without cutting or centring it.
    Picture picture;
    // True if the stored shot allows pass-through once its region is alone and fills the frame. If
    // false, a composed frame is expected in its place.
    bool keptWithoutAlpha;
    // Widens the tolerance for the loss of a trip through YUV.
    bool passedThroughYuv;
};

// AddShot softens the upper and the lower edge of a smaller picture by a line at half its alpha.
Picture WithSoftEdges(const Picture& shot, const Rect& rect) {
    Picture result = Centred(shot, rect.Width(), rect.Height());
    // Dividing by four and doubling rounds the offset down to an even number: 22 spare lines give
    // 22 / 4 * 2 = 10, not 11.
    const int left = (rect.Width() - shot.Width()) / 4 * 2;
    const int top = (rect.Height() - shot.Height()) / 4 * 2;
    for (const auto& [edge, inside] : {std::pair{top - 1, top}, {top + shot.Height(), top + shot.Height() - 1}}) {
        for (int x = left; x < left + shot.Width(); ++x) {
            result.At(x, edge) = result.At(x, inside);
            // Only the alpha is halved; the colour stays that of the line beside it.
            result.At(x, edge).a /= 2;
        }
    }
    return result;
}

// A test supplies a Queue and ExpectInPlace does the rest. The callback runs once for each
// placement, so it has to size its picture by the rectangle that it is given.
class EveryPixelType : public testing::Test {
protected:
    using Queue = std::function<Queued(const Region& region, const Rect& rect)>;

    // The overlay's picture is queued once and has to last for the whole test; from then on only
    // the overlay's alpha changes.
    EveryPixelType() {
        board.AcceptEveryPixelType();
        region = client.AddRegion(kWholeFrame, 1);
        overlay.Show(overlayPicture);
    }

    // A new seed for each shot keeps a stale one from passing for its successor. The longest test
    // draws 10 * 11 * 2 = 220 patterns, so the seeds stay clear of the overlay's 1000.
    Picture NextPattern(int width, int height, bool translucent) {
        return translucent ? Picture::TranslucentPattern(width, height, ++seed)
                           : Picture::Pattern(width, height, ++seed);
    }

    // Once alone over the whole frame, and once inset under another region, which cuts it into cells.
    void ExpectInPlace(const Queue& queue) {
        for (const Rect& rect : {kWholeFrame, kInset}) {
            const bool alone = rect == kWholeFrame;
            region.Place(rect);
            // At an alpha of 0 the overlay keeps its region but must not count: it is left out of
            // the expected layers, and pass-through is still expected beneath it.
            overlay.SetAlpha(alone ? 0 : 255);
            // The shot is queued once and then rendered in nine ways, so it has to stay on air
            // after its first frame.
            const Queued queued = queue(region, rect);
            // The layers go from back to front, hence the overlay is appended after the region.
            std::vector<Layer> layers{{queued.picture, rect.x0, rect.y0}};
            if (!alone) {
                layers.push_back({overlayPicture, kOverlay.x0, kOverlay.y0});
            }
            const Picture expected = Composite(kWholeFrame.x1, kWholeFrame.y1, layers);
            for (const Way& way : kWays) {
                SCOPED_TRACE(testing::Message() << way.name << " in " << rect);
                ExpectFrame(way, expected, queued.passedThroughYuv);
                const bool passes = alone && queued.keptWithoutAlpha;
                // Pass-through is a wish that the scene may rule out. A BGR shot written over the
                // whole frame is expected to pass through, while a BGRA shot, or the inset region,
                // is expected to come out composed. Every other output has to be the one asked
                // for.
                EXPECT_EQ(board.LastDelivery().output,
                          way.output == Output::kPassThrough && !passes ? Output::kComposed : way.output);
            }
        }
    }

    // Renders one frame, so the caller has to call this before it looks at the last delivery.
    void ExpectFrame(const Way& way, const Picture& expected, bool passedThroughYuv) {
        const bool converted = way.convertedTo != TitleShotDataType_BGRA;
        converted ? board.PreferCellsConvertedTo(way.convertedTo) : board.Prefer(way.output);
        board.Settings().straightAlpha = way.straightAlpha;
        // Multiplying the alpha back in lets one expected picture serve both forms of the composed
        // frame.
        const Picture frame = way.straightAlpha ? Premultiplied(board.Render()) : board.Render();
        // The losses add up: a UYVY shot in cells converted to Y210 goes through YUV twice and is
        // allowed 3 + 2 * kYuvTolerance.
        const int tolerance = 3 + (passedThroughYuv ? kYuvTolerance : 0) + (converted ? kYuvTolerance : 0);
        // Converted cells are compared as they look over black, so a difference in alpha alone
        // does not count there.
        EXPECT_TRUE(converted ? Matches(OverBlack(frame), OverBlack(expected), tolerance)
                              : Matches(frame, expected, tolerance));
    }

    // The order of the members matters: the client is built from the board and the overlay from
    // the client, and they are destroyed the other way round.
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
            // The shot stays in the type it was written in, so having no alpha is enough for
            // pass-through.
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
            // The shot does not fill the region, so even a type without alpha has to be composed.
            return Queued{Centred(picture, rect.Width(), rect.Height()), false, IsYuv(type)};
        });
    }
}

TEST_F(EveryPixelType, ComesOutInPlaceWhenAddedAsEveryOtherType) {
    // Ten sources, eleven stored types, two placements and nine ways make 1980 frames.
    for (const CTitleShotDataType source : kSourceTypes) {
        for (const CTitleShotDataType stored : kShownTypes) {
            SCOPED_TRACE(testing::Message() << "type " << source << " as " << stored);
            // Shots stored as these types are expected to be composed, whatever their source: BGR
            // added as Zel10 does not pass through, BGR added as UYVY does.
            const bool storedAsBgra =
                HasAlpha(stored) || stored == TitleShotDataType_BGR_Flipped || stored == TitleShotDataType_Zel10;
            ExpectInPlace([&](const Region& into, const Rect& rect) {
                // The pattern is translucent only if both types carry alpha, since either of them
                // alone would lose it on the way.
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
            // Unlike a small shot written directly, one that goes through AddShot gets the
            // softened lines.
            return Queued{WithSoftEdges(picture, rect), false, IsYuv(source)};
        });
    }
}

TEST_F(EveryPixelType, KeepsItsTopLeftPartWhenLarger) {
    for (const CTitleShotDataType type : kSourceTypes) {
        for (const bool added : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << (added ? ", added" : ""));
            ExpectInPlace([&](const Region& into, const Rect& rect) {
                // In the inset region the shot has 60 by 43 pixels for 54 by 40. The pattern is
                // opaque for BGRA too, so the test is about the cut alone.
                const Picture picture = NextPattern(rect.Width() + 6, rect.Height() + 3, false);
                added ? Require(into.AddShot(picture, {.type = type}), "AddShot") : into.Show(picture, {.type = type});
                // A larger shot written directly may still pass through, but one that went through
                // AddShot may not.
                return Queued{picture.Crop({0, 0, rect.Width(), rect.Height()}), !added && !HasAlpha(type),
                              IsYuv(type)};
            });
        }
    }
}

// Zel10 is included because these shots are committed directly and do not go through AddShot.
constexpr CTitleShotDataType kYuvTypes[] = {
    TitleShotDataType_UYVY, TitleShotDataType_YUY2, TitleShotDataType_UYVY_HD, TitleShotDataType_YUY2_HD,
    TitleShotDataType_Y210, TitleShotDataType_Y216, TitleShotDataType_Zel10};

// Grey, a red that is BGRA 98 38 255, and a blue. Only the chroma of its own pair tells the second from the first.
constexpr YuvPair kShotPairs[] = {{128, 100, 128, 100}, {128, 100, 240, 100}, {220, 60, 110, 60}};

// The pairs of a shot line after line, each line a little brighter than the one before, so that none can stand in for
// another.
std::vector<YuvPair> LinesOf(std::span<const YuvPair> line, int lines) {
    std::vector<YuvPair> pairs;
    for (int y = 0; y < lines; ++y) {
        for (YuvPair pair : line) {
            pair[1] += y % 50 * 2;
            pair[3] += y % 50 * 2;
            pairs.push_back(pair);
        }
    }
    return pairs;
}

// The colours of a shot of these pairs, line after line, by the plain formula.
Picture ColoursOf(std::span<const YuvPair> pairs, int width, int height) {
    // An odd width still takes a whole pair for its last pixel: three columns need two pairs, as
    // four do.
    const int perLine = (width + 1) / 2;
    Picture picture = Picture::Solid(width, height, kClear);
    for (int y = 0; y < height; ++y, pairs = pairs.subspan(perLine)) {
        for (int x = 0; x < width; ++x) {
            // Columns 2 and 3 both read pair 1 and share its u and v; column 2 takes y0 and column
            // 3 takes y1.
            const auto [u, y0, v, y1] = pairs[x / 2];
            picture.At(x, y) = FromYuv(x % 2 == 0 ? y0 : y1, u, v);
        }
    }
    return picture;
}

// A narrow frame whose regions may start and end at any column.
struct OddColumns {
    explicit OddColumns(int height = 8) : board(VideoFormat{6, height}) {
        board.AcceptEveryPixelType();
        for (const auto alignment : {ZelServerTargetProperty_AlignmentX, ZelServerTargetProperty_AlignmentY,
                                     ZelServerTargetProperty_AlignmentDX}) {
            board.SetProperty(alignment, 1);
        }
    }

    static void Show(const Region& region, std::span<const YuvPair> pairs, int width, int height,
                     CTitleShotDataType type) {
        // The pairs are encoded as they are, with no way through RGB, so the chroma in the shot is
        // exactly the one that ColoursOf reckons with.
        Require(
            region.Commit(EncodePairs(pairs, width, height, type), {0, type, region.NextShot(), width, height, 255, 1}),
            "Queueing a shot");
    }

    Board board;
    Client client{board};
};

// A region three pixels wide ends on column 2 of the shot, the first half of the second pair. That
// pair is red only by its v of 240; with the chroma of the pair before it, the column would come
// out grey.
TEST(YuvShot, ShowsItsLastColumnInTheColourOfItsOwnPairWhereverItIsCut) {
    const struct {
        const char* name;
        Rect region;
        std::optional<Rect> neighbour;  // A region without a picture, whose edges cut the cells.
        int shotLines = 2;
    } cuts[] = {
        {"by a region narrower than the shot", {1, 1, 4, 3}, std::nullopt},
        {"by a region narrower than a shot of many lines", {1, 1, 4, 301}, std::nullopt, 300},
        {"by a region that expands the shot", {1, 1, 4, 5}, std::nullopt},
        {"by a neighbour that leaves the last pixel alone in its cell", {1, 1, 4, 3}, Rect{0, 2, 3, 4}},
        {"by a neighbour at an odd column", {1, 1, 4, 3}, Rect{0, 2, 2, 4}},
        {"by a neighbour inside an even region", {0, 0, 4, 2}, Rect{3, 1, 6, 3}},
    };
    for (const auto& cut : cuts) {
        OddColumns stage(std::max(8, cut.region.y1 + 1));
        const Region region = stage.client.AddRegion(cut.region, 1);
        const Region neighbour = cut.neighbour ? stage.client.AddRegion(*cut.neighbour, 2) : Region();
        const std::vector<YuvPair> pairs = LinesOf(std::span(kShotPairs).first(2), cut.shotLines);
        const Picture shot = ColoursOf(pairs, 4, cut.shotLines);
        const Rect shown{0, 0, std::min(shot.Width(), cut.region.Width()), shot.Height()};
        // The shot belongs at the region's corner even where the region is taller: two spare lines
        // give an offset of 2 / 4 * 2 = 0.
        const Picture expected = stage.board.Blank().With(shot.Crop(shown), cut.region.x0, cut.region.y0);
        for (const CTitleShotDataType type : kYuvTypes) {
            OddColumns::Show(region, pairs, shot.Width(), shot.Height(), type);
            for (const auto& [way, output] : {std::pair{"composed", Output::kComposed}, {"cells", Output::kCells}}) {
                SCOPED_TRACE(testing::Message() << cut.name << ", type " << type << ", " << way);
                stage.board.Prefer(output);
                EXPECT_TRUE(Matches(stage.board.Render(), expected, 1));
            }
        }
    }
}

// What a pixel without the rest of its pair looks like is the library's choice, but the cells must not change it.
TEST(YuvShot, GivesTheHalfPairThatEndsItTheSameColourInEveryCell) {
    const Rect rect{1, 1, 4, 3};
    const std::vector<YuvPair> pairs = LinesOf(std::span(kShotPairs).subspan(1), rect.Height());
    for (const CTitleShotDataType type : kYuvTypes) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        OddColumns stage;
        const Region region = stage.client.AddRegion(rect, 1);
        OddColumns::Show(region, pairs, rect.Width(), rect.Height(), type);
        // This is a copy, because the board renders again before the two frames are compared.
        const Picture whole = stage.board.Render();
        // Only the first two columns, a whole pair, are held against the formula. The third is
        // merely compared with itself below.
        EXPECT_TRUE(Matches(whole.Crop({1, 1, 3, 3}), ColoursOf(pairs, 3, 2).Crop({0, 0, 2, 2}), 1));
        const Region neighbour = stage.client.AddRegion({0, 2, 3, 4}, 2);
        EXPECT_TRUE(Matches(stage.board.Render(), whole));
    }
}

}  // namespace
}  // namespace zeltest
