// A frame step reads a queue with shortcuts: it remembers the front and a few entries after it, looks further in
// lengths that grow, and lets the entries that one look found serve the later steps of a frame. Here the same scenes
// run beside a model of the plain step, which looks at the first two entries and pops one overtaken entry at a time,
// and every frame must agree with it on the entry shown, the entries queued and the waiting for a late shot.

#include <deque>
#include <optional>
#include <string>

#include "interfaces/shared_records.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr int kSide = 2;

// Each entry is painted with its own number, counted from 1.
Pixel ColourOf(int entry) {
    return {static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>(entry >> 8), 1, 255};
}

std::optional<int> EntryIn(const Picture& shown) {
    const Pixel pixel = shown.At(0, 0);
    if (pixel == kClear) {
        return std::nullopt;
    }
    return pixel.b | (pixel.g << 8);
}

// A region that runs from local shot 1 on.
struct Plain {
    struct Entry {
        int number;
        LONG shot;
    };

    // One output shot of the region.
    void Step() {
        while (queue.size() >= 2 && queue[1].shot <= localShot) {
            queue.pop_front();
        }
        shown = !queue.empty() && queue.front().shot <= localShot ? std::optional(queue.front().number) : std::nullopt;
        waits = queue.empty() || (queue.size() == 1 && queue.front().shot < localShot);
        ++localShot;
    }

    std::deque<Entry> queue;
    LONG localShot = 1;
    std::optional<int> shown;
    bool waits = false;
};

struct Seen {
    std::optional<int> shown;
    ULONG queued = 0;
    bool waits = false;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "entry " << (seen.shown ? std::to_string(*seen.shown) : "none") << ", " << seen.queued << " queued"
               << (seen.waits ? ", waits" : "");
}

// A board with one region whose queue is empty when its local shot is 1.
class Scene {
public:
    Scene() {
        board.AcceptEveryPixelType();
        board.Render();
    }

    // Entries for one local shot, numbered on from the last.
    void Queue(LONG shot, int entries) {
        for (int k = 0; k < entries; ++k) {
            const int number = ++m_nQueued;
            region.Show(Picture::Solid(kSide, kSide, ColourOf(number)), {.number = shot});
            model.queue.push_back({number, shot});
        }
    }

    Seen Frame(LONG shots) {
        const Picture shown = board.Render(shots).Crop({0, 0, kSide, kSide});
        for (LONG k = 0; k < shots; ++k) {
            model.Step();
        }
        return Inspect(shown);
    }

    Seen Expected() const { return {model.shown, static_cast<ULONG>(model.queue.size()), model.waits}; }

private:
    Seen Inspect(const Picture& shown) const {
        CRegionTestInfo record{};
        LONG count = 0;
        Require(board.As<IZelTitleServerSurfaceTest>()->GetRegionsTestInfo(1, &record, &count), "GetRegionsTestInfo");
        const std::wstring status = record.StatusText;
        SysFreeString(record.Name);
        SysFreeString(record.OwnerText);
        SysFreeString(record.StatusText);
        // The line opens with the count of the entries queued: "Fr=12, ...".
        return {EntryIn(shown), static_cast<ULONG>(std::stoul(status.substr(status.find(L'=') + 1))),
                (record.Flags & ZelRegionTest_WaitsForShot) != 0};
    }

    Board board;
    int m_nQueued = 0;

public:
    Region region = Client(board).AddRegion({0, 0, kSide, kSide}, 1, LONGLONG{1} << 20);
    Plain model;
};

// Seventeen entries due at once, and fifteen for each shot after: a frame of three shots shows the last of the third.
TEST(DueShots, FollowAPileToTheLastShotOfTheFrame) {
    Scene scene;
    scene.Queue(1, 17);
    for (LONG shot = 2; shot <= 9; ++shot) {
        scene.Queue(shot, 15);
    }
    const Seen seen = scene.Frame(3);
    EXPECT_EQ(seen, (Seen{47, 91, false}));
    EXPECT_EQ(seen, scene.Expected());
}

// Piles around the lengths of a look, or none, followed by a run of shots with several entries each, worked off in
// frames of every length up to those that pass over shots. The last frames find the queue run dry.
TEST(DueShots, AgreeWithThePlainStepInFramesOfEveryLength) {
    constexpr LONG kShotsAfterPile = 30;
    for (const int pile : {1, 15, 16, 17, 257}) {
        for (const int perShot : {1, 2, 15, 16}) {
            for (LONG frame = 1; frame <= 25; ++frame) {
                SCOPED_TRACE(testing::Message()
                             << "pile " << pile << ", " << perShot << " a shot, frames of " << frame);
                Scene scene;
                scene.Queue(1, pile);
                for (LONG shot = 2; shot <= 1 + kShotsAfterPile; ++shot) {
                    scene.Queue(shot, perShot);
                }
                // The first frame that differs is told, and the next scene begins.
                [&] {
                    for (LONG shots = frame; shots <= kShotsAfterPile + 2 * frame; shots += frame) {
                        const Seen seen = scene.Frame(frame);
                        ASSERT_EQ(seen, scene.Expected()) << "after " << shots << " shots";
                    }
                }();
            }
        }
    }
}

}  // namespace
}  // namespace zeltest
