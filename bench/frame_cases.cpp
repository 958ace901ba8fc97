// The frame call through the real DLLs, with the pictures as its work.

#include <random>

#include "bench/frame_scene.h"

namespace zelbench {
namespace {

using zeltest::Rect;

constexpr FrameSize k2160{3840, 2160};

// It takes 64 of these to fill a frame.
constexpr FrameSize kTile{240, 136};

// Regions that overlap at random, which cuts the frame into as many cells as their number allows.
std::vector<CFeed> Scatter(const CFrameScene& scene, int count) {
    std::mt19937 random;
    std::vector<CFeed> feeds;
    for (int z = 1; z <= count; ++z) {
        const int x = 16 * static_cast<int>(random() % ((k1080.width - kTile.width) / 16));
        const int y = 2 * static_cast<int>(random() % ((k1080.height - kTile.height) / 2));
        feeds.emplace_back(scene.Client(), Rect{x, y, x + kTile.width, y + kTile.height}, z);
    }
    return feeds;
}

std::vector<CFeed> ScatterStills(const CFrameScene& scene, int count) {
    std::vector<CFeed> feeds = Scatter(scene, count);
    for (CFeed& feed : feeds) {
        feed.AddShot();
    }
    return feeds;
}

Timing MeasureFourLayers(FrameSize size, bool straightAlpha = false) {
    CFrameScene scene(size);
    scene.Board().Settings().straightAlpha = straightAlpha;
    std::vector<CFeed> feeds;
    for (LONG z = 1; z <= 4; ++z) {
        feeds.emplace_back(scene.Client(), Rect{0, 0, size.width, size.height}, z);
    }
    return scene.MeasureFrames(feeds);
}

Timing MeasureLowerThird() {
    CFrameScene scene;
    CFeed video(scene.Client(), {0, 0, k1080.width, k1080.height}, 1, TitleShotDataType_UYVY);
    video.AddShot();
    CFeed title(scene.Client(), {0, 800, k1080.width, 1000}, 2);
    return scene.MeasureFrames(std::span(&title, 1));
}

Timing MeasureStill() {
    CFrameScene scene;
    const std::vector<CFeed> feeds = ScatterStills(scene, 64);
    return scene.MeasureFrames();
}

// A client has filled its region's queue with shots that are all due at once, before every frame. A late frame works
// off more than one shot.
Timing MeasureDuePile(LONG shotsPerFrame) {
    CFrameScene scene;
    const zeltest::Region region = scene.Client().AddRegion({0, 0, kTile.width, kTile.height}, 1);
    const auto fillQueue = [&] {
        BYTE* space = nullptr;
        ULONG granted = 0;
        CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 0, 0, 255, 1};
        while (region->GetShotBuff(0, 0, &space, &granted, 0) == S_OK) {
            Check(region->ConfirmShotSizeEx(0, 0, &info), "ConfirmShotSizeEx");
        }
    };
    return scene.MeasureFrames([&] {
        fillQueue();
        if (shotsPerFrame > 1) {
            Check(scene.Board().Target()->AdvanceShots(shotsPerFrame - 1), "AdvanceShots");
        }
    });
}

// A client keeps its region's queue full of shots numbered ahead, as a player far ahead of the air does. So many fall
// due at each shot.
Timing MeasureQueueAhead(LONG shotsPerFrame, LONG duePerShot = 1) {
    CFrameScene scene;
    const zeltest::Region region = scene.Client().AddRegion({0, 0, kTile.width, kTile.height}, 1);
    LONG next = 0;
    const auto topUpQueue = [&] {
        BYTE* space = nullptr;
        ULONG granted = 0;
        while (region->GetShotBuff(0, 0, &space, &granted, 0) == S_OK) {
            CTitleShotInfoEx info{0, TitleShotDataType_BGRA, next++ / duePerShot, 0, 0, 255, 1};
            Check(region->ConfirmShotSizeEx(0, 0, &info), "ConfirmShotSizeEx");
        }
    };
    return scene.MeasureFrames([&] {
        topUpQueue();
        if (shotsPerFrame > 1) {
            Check(scene.Board().Target()->AdvanceShots(shotsPerFrame - 1), "AdvanceShots");
        }
    });
}

// Stills that share names by fours, in frames that each catch up on a hundred shots: every name chooses its source at
// the shots that a frame works off and at those that it passes over.
Timing MeasureNamesCatchingUp() {
    CFrameScene scene;
    const std::vector<CFeed> feeds = ScatterStills(scene, 64);
    for (size_t index = 0; index < feeds.size(); ++index) {
        feeds[index].Region().Name(L"Cam" + std::to_wstring(index / 4) + L"#" + std::to_wstring(index % 4));
    }
    return scene.MeasureFrames([&] { Check(scene.Board().Target()->AdvanceShots(99), "AdvanceShots"); });
}

template <int kRegions>
Timing MeasureAllNew() {
    CFrameScene scene;
    std::vector<CFeed> feeds = Scatter(scene, kRegions);
    return scene.MeasureFrames(feeds);
}

// The request and the next frame, which cuts the cells anew and redraws them all.
template <int kRegions>
Timing MeasureMove() {
    CFrameScene scene;
    const std::vector<CFeed> feeds = ScatterStills(scene, kRegions);
    int step = 0;
    const auto moveAndRender = [&] {
        const int x = 16 * (++step % 100);
        feeds.front().Region().Place({x, 400, x + kTile.width, 400 + kTile.height});
        scene.CallFrame();
    };
    return Measure(k1080, moveAndRender, [&] { scene.AdvanceClock(); });
}

const CGroup kGroup({
    {"frame_1080p50_4_layers", [] { return MeasureFourLayers(k1080); }},
    {"frame_2160p50_4_layers", [] { return MeasureFourLayers(k2160); }},
    {"frame_1080p50_straight_alpha", [] { return MeasureFourLayers(k1080, true); }},
    {"frame_1080p50_lower_third", MeasureLowerThird},
    {"frame_1080p50_still", MeasureStill},
    {"frame_1080p50_4096_due_shots", [] { return MeasureDuePile(1); }},
    {"frame_1080p50_4096_due_shots_late", [] { return MeasureDuePile(10); }},
    {"frame_1080p50_4096_shots_ahead", [] { return MeasureQueueAhead(1); }},
    {"frame_1080p50_4096_shots_ahead_late", [] { return MeasureQueueAhead(10); }},
    {"frame_1080p50_4096_shots_ahead_16_due", [] { return MeasureQueueAhead(1, 16); }},
    {"frame_1080p50_4096_shots_ahead_16_due_late", [] { return MeasureQueueAhead(10, 16); }},
    {"frame_1080p50_64_names_catching_up", MeasureNamesCatchingUp},
    {"growth_frame_001", MeasureAllNew<1>},
    {"growth_frame_008", MeasureAllNew<8>},
    {"growth_frame_064", MeasureAllNew<64>},
    {"growth_frame_256", MeasureAllNew<256>},
    {"growth_move_001", MeasureMove<1>},
    {"growth_move_008", MeasureMove<8>},
    {"growth_move_064", MeasureMove<64>},
    {"growth_move_256", MeasureMove<256>},
});

}  // namespace
}  // namespace zelbench
