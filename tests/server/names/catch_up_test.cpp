// A frame that catches up passes over all but its last ten shots at once. Whatever it passes over, it must leave the
// names and their regions as that many frames of one shot each would.

#include <algorithm>
#include <functional>

#include "tests/server/names/capture_recorder.h"

namespace zeltest {
namespace {

// At this rate a picture that stands is a dropout after 25 shots, and fresh ones are steady after 75.
constexpr VideoFormat kFormat{64, 48, 5};
constexpr LONG kShotFrames = 8000 / 5;
constexpr LONG kWarmUpFrames = 5;
constexpr LONG kLongestCatchUp = 100;
// A frame works off this many shots one by one, and passes over any before them.
constexpr LONG kWorkedShots = 10;
// Two catch-ups and a frame between them.
constexpr LONG kShotsFed = kWarmUpFrames + 2 * kLongestCatchUp + 1;

// One board of a comparison. Each region has its own square of the frame, and a picture and a tone of its own for every
// shot that the test plays, queued from the start; but the second camera's picture stands from its first shot on.
class Side : public NameBoard {
public:
    Side() : NameBoard({.sampleRate = 8000}, kFormat) {
        LONG z = 0;
        for (Region* region : {&solo, &cam1, &cam2, &other, &spare}) {
            ++z;
            *region = client.AddRegion({8 * z, 0, 8 * z + 8, 8}, z);
            for (LONG shot = 0; shot < (region == &cam2 ? 1 : kShotsFed); ++shot) {
                region->Show(Picture::Pattern(8, 8, 1000 * z + shot), {.number = shot});
            }
            std::vector<int16_t> tones;
            for (LONG shot = 0; shot < kShotsFed; ++shot) {
                tones.insert(tones.end(), 2 * kShotFrames, static_cast<int16_t>(1000 * z + shot));
            }
            Track(*region, 0, kShotsFed).Add(tones);
        }
        solo.Name(L"Solo");
        cam1.Name(L"Cam#1");
        cam2.Name(L"Cam#2");
        other.Name(L"Other");
        Require(cam1->SetSignalState(kGood, 1000), "SetSignalState");
        Require(cam2->SetSignalState(kModerate, 30), "SetSignalState");
        Require(AttachRecorder(board, L"Solo", recorder.Get()), "SetCaptureCallback");
        Require(names->SetAlfa(Bstr(L"Idle"), 40), "SetAlfa");
        Require(names->SetVolume(Bstr(L"RAux Idle"), 0.5), "SetVolume");
    }

    // Renders a frame of this many shots, or as many frames of one, and notes what the last one gave. A frame hands the
    // board the sound of no more than its last few shots, so only that of the last shot is kept.
    void Play(LONG shots, bool oneShotAtATime) {
        for (LONG frame = 0; frame < (oneShotAtATime ? shots : 1); ++frame) {
            board.Log() = {};
            recorder->calls.clear();
            recorder->picture = {};
            recorder->samples.clear();
            board.Render(oneShotAtATime ? 1 : shots);
        }
        captured = recorder->TakeCalls();
        const std::vector<int16_t> heard = board.Log().Samples<int16_t>();
        lastShotHeard.assign(heard.end() - std::min<ptrdiff_t>(std::ssize(heard), 2 * kShotFrames), heard.end());
        globalShot += shots;
    }

    // What the names show.
    Texts ObserveNames() const {
        Texts seen;
        for (const wchar_t* name : {L"Solo", L"Cam#", L"Other", L"Idle"}) {
            const SignalState signal = SignalOf(name);
            seen.push_back(fmt::format(L"{}: {} at quality {}, {} behind, options {:#x}", name, signal.source,
                                       int{signal.quality}, signal.delay, OptionsOf(name)));
            seen.push_back(Describe(StatsOf(name)));
            seen.push_back(Describe(StatsOf(std::wstring(L"RAux ") + name)));
        }
        return seen;
    }

    // What the regions show.
    Texts ObserveRegions() const {
        Texts seen;
        for (const Report& report : Inspect(16)) {
            seen.push_back(Describe(report));
        }
        return seen;
    }

    Region solo;
    Region cam1;
    Region cam2;
    Region other;
    Region spare;  // Unnamed.
    const zel::ObjectPtr<CRecorder> recorder = MakeRecorder({0, 0, 8, 8});
    // Of the last frame.
    Texts captured;
    std::vector<int16_t> lastShotHeard;
    LONG globalShot = kWarmUpFrames;
};

TEST(CatchUp, LeavesTheNamesAndTheirRegionsAsFramesOfOneShotEachWould) {
    const struct {
        const char* scene;
        // Made before the frames, which are of this many shots.
        std::function<void(Side&, LONG)> change;
        bool soloWithoutSource;
        // A name whose region leaves the air or comes on among the shots passed over sees the choice of the last of
        // them alone: it counts all of them as shots without a source, or with one, and keeps what it last read of
        // the source. Its regions are as the frames of one shot leave them.
        bool namesAsTheLastShot = false;
    } scenes[] = {
        {"nothing changes", [](Side&, LONG) {}, false},
        {"the source goes inactive", [](Side& side, LONG) { side.solo.Deactivate(); }, true},
        {"the source is released", [](Side& side, LONG) { side.solo.Release(); }, true},
        {"the source leaves its name", [](Side& side, LONG) { side.solo.Name(L""); }, true},
        {"an inactive source of another name joins",
         [](Side& side, LONG) {
             side.solo.Deactivate();
             side.other.Deactivate();
             side.other.Name(L"Solo");
         },
         true},
        {"an active region joins", [](Side& side, LONG) { side.spare.Name(L"Solo"); }, false},
        {"a shared name's better source goes inactive", [](Side& side, LONG) { side.cam1.Deactivate(); }, false},
        {"an inactive region joins a shared name that has no source",
         [](Side& side, LONG) {
             side.cam1.Deactivate();
             side.cam2.Deactivate();
             side.other.Deactivate();
             side.other.Name(L"Cam#3");
         },
         false},
        {"an active region joins a shared name", [](Side& side, LONG) { side.spare.Name(L"Cam#0"); }, false},
        {"the source goes inactive three shots on",
         [](Side& side, LONG) { Require(side.solo->SetActive(0, 0, side.globalShot + 3), "SetActive"); }, false, true},
        {"an inactive region of a name becomes active three shots on",
         [](Side& side, LONG) {
             side.other.Deactivate();
             Require(side.other->SetActive(1, 1, side.globalShot + 3), "SetActive");
         },
         false, true},
        {"the source goes inactive at the first shot worked off",
         [](Side& side, LONG shots) {
             Require(side.solo->SetActive(0, 0, side.globalShot + std::max(shots - kWorkedShots, 0L)), "SetActive");
         },
         false},
        {"a region stops running three shots on",
         [](Side& side, LONG) { Require(side.other->SetActive(1, 0, side.globalShot + 3), "SetActive"); }, false},
        {"an unnamed region goes inactive three shots on",
         [](Side& side, LONG) { Require(side.spare->SetActive(0, 0, side.globalShot + 3), "SetActive"); }, false},
    };
    for (const auto& [scene, change, soloWithoutSource, namesAsTheLastShot] : scenes) {
        for (const LONG shots : {2L, 10L, 11L, 25L, 60L, kLongestCatchUp}) {
            SCOPED_TRACE(testing::Message() << scene << ", frames of " << shots << " shots");
            Side shortcut;
            Side plain;
            for (Side* side : {&shortcut, &plain}) {
                side->board.RenderFrames(kWarmUpFrames);
                change(*side, shots);
            }
            for (const LONG frame : {shots, 1L, shots}) {
                shortcut.Play(frame, false);
                plain.Play(frame, true);
                if (!namesAsTheLastShot) {
                    EXPECT_EQ(shortcut.ObserveNames(), plain.ObserveNames());
                }
                EXPECT_EQ(shortcut.ObserveRegions(), plain.ObserveRegions());
                EXPECT_TRUE(Matches(shortcut.board.Frame(), plain.board.Frame()));
                EXPECT_TRUE(shortcut.lastShotHeard == plain.lastShotHeard);
                // The callback is asked once a frame call, at its last shot, and so told of that shot alone.
                if (!namesAsTheLastShot) {
                    EXPECT_EQ(shortcut.captured, plain.captured);
                }
                EXPECT_TRUE(Matches(shortcut.recorder->picture, plain.recorder->picture));
                EXPECT_TRUE(shortcut.recorder->samples == plain.recorder->samples);

                // A name falls one shot further behind with every shot that it has no source. Solo's was on time.
                const ULONGLONG sinceChange = plain.globalShot - kWarmUpFrames;
                EXPECT_EQ(plain.SignalOf(L"Idle").delay, static_cast<ULONGLONG>(plain.globalShot));
                if (soloWithoutSource) {
                    EXPECT_EQ(plain.SignalOf(L"Solo").delay, sinceChange);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zeltest
