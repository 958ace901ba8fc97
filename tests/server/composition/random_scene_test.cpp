/*
 * The test plays random scenes on a board and holds each frame against a model. Change alters the
 * format, the output and the regions by chance, with each region's model kept in step;
 * RenderAndCompare then moves the models on, renders, and compares the frame with their composite.
 * What was last delivered is remembered, because it decides in which form the frame has to be
 * read. The choices of a scene all come from one seeded generator, so the seed and the frame
 * number in a failure lead back to it.
 */
#include <algorithm>
#include <list>
#include <map>
#include <random>

#include "tests/server/composition/modelled_region.h"

namespace zeltest {
namespace {

constexpr size_t kMostRegions = 5;
// A region that holds this many gets no more until some have left its queue.
constexpr size_t kMostQueuedShots = 12;
// Each layer may add a rounding error to that of its YUV source.
constexpr int kTolerance = kYuvTolerance + 3;

// Does something at random to the board or to a region, renders, and compares the frame with the model's.
class RandomScene {
public:
    explicit RandomScene(uint32_t seed) : m_Random(seed) {
        m_Board.AcceptEveryPixelType();
        // The first frame would skip all shots but one.
        m_Board.Render();
        // Sets the number of regions wanted, which starts at 0; until then no region would be
        // added.
        ChangeFormat();
    }

    void Change() {
        // The format comes first because changing it removes all regions, and with them whatever
        // had just been done to them.
        if (OneIn(100)) {
            ChangeFormat();
        }
        if (OneIn(5)) {
            ChangeOutput();
        }
        if (m_Regions.size() < m_nRegionsWanted && OneIn(2)) {
            m_Regions.emplace_back(m_Client, AnyRect(), FreeDepth());
        }
        m_Regions.remove_if([&](const ModelledRegion& /*region*/) { return OneIn(80); });
        for (ModelledRegion& region : m_Regions) {
            if (OneIn(3) && region.QueuedShots() < kMostQueuedShots) {
                QueueShot(region);
            }
            // Most requests make the target redraw everything, so they have to be rare for a stale cell to show.
            if (OneIn(10)) {
                MakeRequest(region);
            }
        }
    }

    testing::AssertionResult RenderAndCompare() {
        const LONG shots = OneIn(8) ? Between(2, 4) : 1;
        for (LONG shot = 0; shot < shots; ++shot) {
            // The models are moved on before the board renders, so that Expected describes the
            // same shot as the new frame.
            for (ModelledRegion& region : m_Regions) {
                region.PassShot(m_Board.Format().upperFirst);
            }
        }
        const Picture& frame = m_Board.Render(shots);
        const Output output = m_Board.LastDelivery().output;
        ++m_Deliveries[output];
        // A frame that is not delivered leaves the one before it on air, in the form that it had.
        if (output != Output::kNone) {
            m_OnAir = output;
            // The form is noted at the delivery, as the settings may change again while an older
            // frame is still on air.
            m_bStraightOnAir = output == Output::kComposed && m_Board.Settings().straightAlpha;
            m_bConvertedOnAir = output == Output::kCells && m_bConverting;
        }
        const Picture expected = Expected();
        if (m_bConvertedOnAir) {
            return Matches(OverBlack(frame), OverBlack(expected), kTolerance + kYuvTolerance);
        }
        return Matches(m_bStraightOnAir ? Premultiplied(frame) : frame, expected, kTolerance);
    }

    const std::map<Output, int>& Deliveries() const { return m_Deliveries; }

private:
    // Both ends are included, and most must not be less than least: Between(-2, 3) takes a
    // remainder of 6 and gives -2 to 3.
    int Between(int least, int most) { return least + static_cast<int>(m_Random() % (most - least + 1)); }
    bool OneIn(int chances) { return Between(1, chances) == 1; }
    // Draws among the halves and doubles the result: EvenBetween(8, 90) is twice a number from 4
    // to 45.
    int EvenBetween(int least, int most) { return 2 * Between(least / 2, most / 2); }
    // Opaque half of the time, 0 one time in ten, and something in between otherwise.
    LONG AnyAlpha() { return OneIn(2) ? 255 : OneIn(5) ? 0 : Between(1, 254); }

    template <class Value>
    Value AnyOf(std::initializer_list<Value> values) {
        return values.begin()[m_Random() % values.size()];
    }

    Rect AnyRect() {
        const int width = m_Board.Format().width;
        const int height = m_Board.Format().height;
        const int x0 = EvenBetween(0, width - 2);
        const int y0 = EvenBetween(0, height - 2);
        // The right and lower edges may fall on x0 and y0, so empty rectangles turn up as well.
        return OneIn(3) ? Rect{0, 0, width, height} : Rect{x0, y0, EvenBetween(x0, width), EvenBetween(y0, height)};
    }

    LONG FreeDepth() {
        const LONG z = Between(-20, 20);
        // Draws again until the depth is neither 0 nor taken. Forty depths for at most five
        // regions soon yield one, and as no two regions share a depth, their order is never in
        // doubt.
        return z != 0 && std::ranges::count(m_Regions, z, &ModelledRegion::Depth) == 0 ? z : FreeDepth();
    }

    void ChangeFormat() {
        m_Regions.clear();
        // The new format is set only when the board no longer counts any region, since the old
        // rectangles were drawn for the old size.
        EXPECT_TRUE(WaitUntil([&] { return m_Board.RegionCount() == 0; }));
        const VideoFormat format{EvenBetween(8, 90), EvenBetween(8, 60), 25, OneIn(2)};
        m_Board.SetFormat(format.InBands(Between(1, 4)));
        m_nRegionsWanted = Between(1, kMostRegions);
    }

    void ChangeOutput() {
        m_bConverting = OneIn(6);
        if (m_bConverting) {
            m_Board.PreferCellsConvertedTo(AnyOf(
                {TitleShotDataType_UYVY, TitleShotDataType_Y210, TitleShotDataType_Y216, TitleShotDataType_Zel10}));
        } else {
            // Pass-through is listed twice and so gets two chances in five.
            m_Board.Prefer(AnyOf(
                {Output::kComposed, Output::kPassThrough, Output::kPassThrough, Output::kCells, Output::kRegionList}));
        }
        m_Board.Settings().straightAlpha = OneIn(2);
        m_Board.SetProperty(ZelServerTargetProperty_DeliverEveryFrame, OneIn(3) ? 0 : 1);
    }

    void QueueShot(ModelledRegion& region) {
        const auto type = static_cast<CTitleShotDataType>(OneIn(3) ? 0 : AnyOf({1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
        // An empty region cannot have a shot of its own size and gets one of any size instead.
        const bool fits = !OneIn(4) && region.Bounds().Width() > 0 && region.Bounds().Height() > 0;
        const int width = fits ? region.Bounds().Width() : EvenBetween(2, 70);
        const int height = fits ? region.Bounds().Height() : EvenBetween(2, 50);
        const auto paint = HasAlpha(type) ? &Picture::TranslucentPattern : &Picture::Pattern;
        const Picture picture = paint(width, height, m_Random());
        const Shot shot{.type = type, .alpha = OneIn(4) ? AnyAlpha() : 255, .wholeWhenLate = OneIn(2)};
        region.Show(picture, Between(-2, 3), shot);
    }

    void MakeRequest(ModelledRegion& region) {
        // These are drawn before the request is chosen, whether or not it uses them.
        const LONG alpha = AnyAlpha();
        const LONG delay = Between(0, 3);
        const bool active = !OneIn(4);
        const std::function<void()> requests[] = {
            [&] { region.Place(AnyRect()); },
            [&] { region.SetDepth(FreeDepth()); },
            [&] { region.SetAlpha(alpha); },
            [&] { region.Fade(alpha, delay, Between(0, 6)); },
            [&] { region.ShowLateShotsByHalf(active); },
            [&] { region.SetActive(active, !OneIn(4)); },
            [&] { region.Flush(delay - 1); },
        };
        requests[m_Random() % std::size(requests)]();
    }

    Picture Expected() {
        // Composite needs the layers from back to front. The new order stays in the list, but it
        // is the same in every run of a seed.
        m_Regions.sort([](const auto& left, const auto& right) { return left.Depth() < right.Depth(); });
        std::vector<Layer> layers;
        for (const ModelledRegion& region : m_Regions) {
            if (const auto layer = region.Expected(m_OnAir != Output::kRegionList)) {
                layers.push_back(*layer);
            }
        }
        return Composite(m_Board.Format().width, m_Board.Format().height, layers);
    }

    std::mt19937 m_Random;
    Board m_Board;
    Client m_Client{m_Board};
    std::list<ModelledRegion> m_Regions;
    size_t m_nRegionsWanted = 0;
    bool m_bConverting = false;
    Output m_OnAir = Output::kNone;
    bool m_bStraightOnAir = false;
    bool m_bConvertedOnAir = false;
    std::map<Output, int> m_Deliveries;
};

// Twelve scenes of 600 frames make 7200. The deliveries are added up over all of them, so a single
// scene need not bring every output.
TEST(RandomScenes, MatchTheReferenceFrameByFrame) {
    std::map<Output, int> deliveries;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        RandomScene scene(seed);
        for (int frame = 0; frame < 600; ++frame) {
            scene.Change();
            ASSERT_TRUE(scene.RenderAndCompare()) << "seed " << seed << ", frame " << frame;
        }
        for (const auto& [output, count] : scene.Deliveries()) {
            deliveries[output] += count;
        }
    }
    for (const Output output :
         {Output::kNone, Output::kComposed, Output::kPassThrough, Output::kCells, Output::kRegionList}) {
        // Without this the test could pass although some output had hardly been tried.
        EXPECT_GE(deliveries[output], 50) << "output " << static_cast<int>(output);
    }
}

}  // namespace
}  // namespace zeltest
