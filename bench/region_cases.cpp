// An application that makes a lower third and releases it again, beside a board in a process of its own that composes
// four layers of 1080p50 by the clock. Making one is the five calls that put a picture on air.

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "bench/frame_scene.h"
#include "framework/guid_text.h"
#include "framework/os_services.h"
#include "tests/support/child_process.h"

namespace zelbench {
namespace {

using namespace zeltest;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFramePeriod{20};
constexpr int kWarmUpFrames = 25;
constexpr LONG kLayers = 4;
constexpr Rect kTitle{0, 800, 1920, 1000};
constexpr ULONG kShotBytes = sizeof(Pixel) * (kTitle.x1 - kTitle.x0) * (kTitle.y1 - kTitle.y0);
constexpr LONGLONG kQueueBytes = 2 * LONGLONG{kShotBytes};

// Gives its target manager's class, then runs its frames by the clock, each with a new shot for every layer, until
// the parent closes the channel.
const CChildRole kBusyBoard("busy-board", [](CChannel& parent, const Arguments& /*arguments*/) {
    CFrameScene scene;
    scene.Board().SetSound();
    std::vector<CFeed> layers;
    for (LONG z = 1; z <= kLayers; ++z) {
        layers.emplace_back(scene.Client(), Rect{0, 0, k1080.width, k1080.height}, z);
    }
    const auto frame = [&](LONG shots) {
        for (CFeed& layer : layers) {
            layer.AddShot();
        }
        Check(scene.Board().Target()->AdvanceShots(shots), "AdvanceShots");
        scene.CallFrame();
    };
    for (int frames = 0; frames < kWarmUpFrames; ++frames) {
        frame(1);
    }
    const CLSID manager = scene.Board().Publish();
    const std::jthread clock([&](const std::stop_token& stop) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kHighest, false, 0);
        const Clock::time_point start = Clock::now();
        for (int64_t reported = 0; !stop.stop_requested();) {
            std::this_thread::sleep_until(start + (reported + 1) * kFramePeriod);
            const int64_t elapsed = (Clock::now() - start) / kFramePeriod;
            if (elapsed > reported) {
                frame(static_cast<LONG>(elapsed - reported));
                reported = elapsed;
            }
        }
    });
    parent.Send(zel::GuidToString(manager));
    parent.WaitUntilClosed();
});

// An application's titles, on the board of another process.
class CTitles {
public:
    explicit CTitles(CLSID manager) : m_Client(manager) {}

    // The picture is left as the queue gives it, since painting it is the application's work.
    void Make() {
        zel::ZelComPtr<IUnknown> made;
        LONGLONG granted = 0;
        Check(m_Client.As<IZelTitleSurface2>()->CreateTitleRectRegion(nullptr, kQueueBytes, kQueueBytes, &granted,
                                                                      made.Put()),
              "CreateTitleRectRegion");
        const Region region(made.Get());
        // Above the board's layers, and each at a depth of its own.
        CRegionInfo placement = PlacementOf(kTitle, kLayers + ++m_nMade);
        placement.alfa = 255;
        CZelTitleRegionPlacementFlds refused{};
        Check(region->SetParameters(
                  static_cast<CZelTitleRegionPlacementFlds>(ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa), &refused,
                  &placement),
              "SetParameters");
        Check(region->SetActive(1, 1, 0), "SetActive");
        BYTE* space = nullptr;
        ULONG size = 0;
        Check(region->GetShotBuff(kShotBytes, kShotBytes, &space, &size, 0), "GetShotBuff");
        CTitleShotInfoEx shot{0, TitleShotDataType_BGRA, 0, kTitle.Width(), kTitle.Height(), 255, 1};
        Check(region->ConfirmShotSizeEx(0, kShotBytes, &shot), "ConfirmShotSizeEx");
        m_Regions.push_back(region);
    }

    void ReleaseOldest() {
        if (!m_Regions.empty()) {
            m_Regions.pop_front();
        }
    }

private:
    Client m_Client;
    std::deque<Region> m_Regions;
    LONG m_nMade = 0;
};

// Times one half, with the other before each turn.
template <bool kRelease>
Timing MeasureTitles() {
    CChildProcess board(kBusyBoard);
    CTitles titles(ToClsid(board.Channel().Receive()));
    const auto make = [&] { titles.Make(); };
    const auto release = [&] { titles.ReleaseOldest(); };
    return kRelease ? Measure(k1080, release, make) : Measure(k1080, make, release);
}

const CGroup kGroup({{"region_from_process_make", MeasureTitles<false>},
                     {"region_from_process_release", MeasureTitles<true>}});

}  // namespace
}  // namespace zelbench
