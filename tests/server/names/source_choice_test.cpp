#include <random>

#include "tests/server/names/capture_recorder.h"

namespace zeltest {
namespace {

constexpr Rect kLeft{0, 0, 16, 16};
constexpr Rect kRight{32, 0, 48, 16};

// A live source with a colour and a tone of its own.
struct Camera {
    Camera(const Client& client, const wchar_t* name, const Rect& place, LONG z, Pixel colour, Tone sound)
        : region(client.AddRegion(place, z)),
          track(region),
          rect(place),
          picture(Picture::Solid(place.Width(), place.Height(), colour)),
          tone(std::move(sound)) {
        region.Name(name);
    }

    void Feed() const {
        if (!frozen) {
            region.Show(picture);
        }
        track.Add(ShotOf(tone));
    }

    Region region;
    Track track;
    Rect rect;
    Picture picture;
    Tone tone;
    bool frozen = false;
};

// The two stand side by side, so a frame shows if both were composed.
class FailOver : public NameScene {
protected:
    testing::AssertionResult StaysOnAir(const Camera& camera, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            first.Feed();
            spare.Feed();
            if (const Tone heard = Listen(); heard != camera.tone) {
                return testing::AssertionFailure() << "frame " << frame << " sounds " << testing::PrintToString(heard);
            }
            if (auto seen = Matches(board.Frame(), board.Blank().With(camera.picture, camera.rect.x0, 0)); !seen) {
                return seen << " in frame " << frame;
            }
        }
        return testing::AssertionSuccess();
    }

    Camera first{client, L"Cam#1", kLeft, 1, kRed, {100, 200}};
    Camera spare{client, L"Cam#2", kRight, 2, kBlue, {-3000, 4000}};
};

TEST_F(FailOver, FollowsTheSignalQualityForAsLongAsItWasReportedFor) {
    EXPECT_TRUE(StaysOnAir(first, 3));

    ASSERT_OK(first.region->SetSignalState(kBad, 4));
    ASSERT_OK(spare.region->SetSignalState(kModerate, 100));
    EXPECT_TRUE(StaysOnAir(spare, 5));
    EXPECT_EQ(SignalOf(L"Cam#"), (SignalState{L"Cam#2", kModerate, 0}));

    EXPECT_TRUE(StaysOnAir(first, 3));
    EXPECT_EQ(SignalOf(L"Cam#2"), (SignalState{L"Cam#1", kUnknown, 0}));
}

TEST_F(FailOver, LeavesAPictureFrozenForFiveSecondsAndReturnsAfterFifteenSteadyOnes) {
    EXPECT_TRUE(StaysOnAir(first, 1));
    first.frozen = true;
    EXPECT_TRUE(StaysOnAir(first, 5 * 25));
    EXPECT_EQ(SignalOf(L"Cam#").delay, 5U * 25);
    EXPECT_TRUE(StaysOnAir(spare, 10));

    first.frozen = false;
    EXPECT_TRUE(StaysOnAir(spare, 15 * 25 - 1));
    EXPECT_TRUE(StaysOnAir(first, 3));
}

// A board that has fallen behind works off many shots in one frame, and each of them counts as one steady shot. More
// than a frame's sound would not fit, so these shots are silent, and the source is told by name.
TEST_F(FailOver, CountsTheSteadyShotsOfAFrameThatCatchesUp) {
    EXPECT_TRUE(StaysOnAir(first, 1));
    first.frozen = true;
    EXPECT_TRUE(StaysOnAir(first, 5 * 25));
    EXPECT_TRUE(StaysOnAir(spare, 10));

    first.frozen = false;
    constexpr int kCaughtUp = 30;
    EXPECT_TRUE(StaysOnAir(spare, 15 * 25 - 1 - kCaughtUp));
    for (int shot = 0; shot < kCaughtUp; ++shot) {
        first.region.Show(first.picture);
        spare.region.Show(spare.picture);
    }
    board.Render(kCaughtUp);
    EXPECT_EQ(SignalOf(L"Cam#").source, L"Cam#2");
    first.region.Show(first.picture);
    spare.region.Show(spare.picture);
    board.Render();
    EXPECT_EQ(SignalOf(L"Cam#").source, L"Cam#1");
}

TEST_F(FailOver, TakesEffectInTheFirstFrameAfterTheSourceLeaves) {
    EXPECT_TRUE(StaysOnAir(first, 2));
    first.region.Name(L"Other");
    first.region.Deactivate();
    spare.Feed();
    EXPECT_EQ(Listen(), spare.tone);
    EXPECT_TRUE(Matches(board.Frame(), board.Blank().With(spare.picture, kRight.x0, 0)));
}

using SourceChoice = NameScene;

TEST_F(SourceChoice, GoesByQualityThenStandInThenStabilityThenName) {
    struct Rival {
        const wchar_t* name;
        CZelTitleRegionSignalQuality quality = kUnknown;
        bool stable = true;
        ULONG flags = 0;
    };
    constexpr ULONG kStandIn = ZelBackgroundRegion_BadSignal;
    const struct {
        const char* rule;
        Rival rivals[2];
        LONG winner;
    } cases[] = {
        {"quality before name", {{L"A#1", kModerate}, {L"A#2", kGood}}, 1},
        {"quality before stability", {{L"B#2", kModerate, false}, {L"B#1", kBad}}, 0},
        {"a stand-in before a bad source", {{L"C#2", kGood, false, kStandIn}, {L"C#1", kBad}}, 0},
        {"a better source before a stand-in", {{L"D#2", kModerate}, {L"D#1", kGood, true, kStandIn}}, 0},
        {"stability when a quality is unknown", {{L"E#2"}, {L"E#1", kGood, false}}, 0},
        {"the shorter name", {{L"F#1"}, {L"F#10"}}, 0},
        {"the smaller code unit", {{L"G#a"}, {L"G#B"}}, 1},
        {"the later of two equals", {{L"H#"}, {L"H#"}}, 1},
        {"a stand-in makes any name a contest", {{L"I", kGood}, {L"I", kGood, true, kStandIn}}, 0},
    };
    for (const auto& [rule, rivals, winner] : cases) {
        SCOPED_TRACE(rule);
        std::vector<Region> regions;
        const LONG firstDepth = 1 + 2 * (rivals[0].name[0] - L'A');
        for (const Rival& rival : rivals) {
            const Region region =
                client.CreateBackground(rival.name, firstDepth + static_cast<LONG>(regions.size()), rival.flags);
            region.Activate();
            ASSERT_OK(region->SetSignalState(rival.quality, 10));
            if (rival.stable) {
                region.Show(Picture::Solid(64, 48, kRed), {.type = TitleShotDataType_UYVY});
            }
            regions.push_back(region);
        }
        board.Render();
        EXPECT_EQ(StatsOf(rivals[0].name).z, firstDepth + winner);
    }
}

TEST_F(SourceChoice, GoesByNameAsTheRegionsOfAKeyComeAndGo) {
    const Region b = AddNamed(L"Cam#b", kLeft, 1);
    const Region c = AddNamed(L"Cam#c", {16, 0, 32, 16}, 2);
    const Region a = AddNamed(L"Cam#a", kRight, 3);
    const auto sourceDepth = [&] {
        board.Render();
        return StatsOf(L"Cam#").z;
    };
    EXPECT_EQ(sourceDepth(), 3);
    a.Name(L"Other");
    EXPECT_EQ(sourceDepth(), 1);
    b.Name(L"Cam#d");
    EXPECT_EQ(sourceDepth(), 2);
    // The key alone is smaller than every name that goes on from it.
    a.Name(L"Cam#");
    EXPECT_EQ(sourceDepth(), 3);
    c.Name(L"");
    a.Name(L"Cam#e");
    EXPECT_EQ(sourceDepth(), 1);
}

// However many regions have taken the name and left it, in whatever order, the source is the one that the rules choose
// among those that carry it now: under a ranked key the smallest name, under another the newest that has not been
// displaced, and among equals the source of the frame before. A model of the rules chooses beside the target.
TEST_F(SourceChoice, FollowsItsRulesHoweverTheRegionsOfANameComeAndGo) {
    constexpr int kRegions = 10;
    constexpr int kSteps = 150;
    struct Member {
        Region region;
        LONG z;
        std::wstring name;
        bool selected = true;  // As activation leaves it.
    };
    const struct {
        const wchar_t* key;
        std::vector<std::wstring> taken;
    } keys[] = {
        {L"Wall#", {L"Wall#", L"Wall#a", L"Wall#ab", L"Wall#b", L"Wall#10", L"Wall#9"}},
        {L"Wall", {L"Wall"}},
    };
    LONG depth = 1;
    for (const auto& [key, taken] : keys) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
        const bool ranked = std::wstring_view(key).ends_with(L'#');
        std::vector<Member> members;
        for (int index = 0; index < kRegions; ++index) {
            members.push_back({client.AddRegion({0, 0, 8, 8}, depth), depth, L""});
            ++depth;
        }
        std::vector<Member*> joined;
        std::mt19937 dice(7);
        for (int step = 0; step < kSteps; ++step) {
            SCOPED_TRACE(step);
            Member& member = members[dice() % kRegions];
            const std::wstring name = dice() % 3 == 0 ? L"" : taken[dice() % taken.size()];
            if (name != member.name) {
                std::erase(joined, &member);
                if (!name.empty()) {
                    joined.push_back(&member);
                }
                member.name = name;
                member.region.Name(name);
            }
            board.Render();

            const Member* source = nullptr;
            for (auto rival = joined.rbegin(); rival != joined.rend(); ++rival) {
                const Member& next = **rival;
                if (!ranked && next.selected) {
                    source = &next;
                    break;
                }
                const bool wins = source == nullptr || next.name < source->name ||
                                  (next.name == source->name && next.selected && !source->selected);
                source = ranked && wins ? &next : source;
            }
            for (Member* listed : joined) {
                listed->selected = listed == source;
            }
            ASSERT_EQ(SignalOf(key).source, source != nullptr ? source->name : L"");
            if (source != nullptr) {
                ASSERT_EQ(StatsOf(key).z, source->z);
            }
        }
    }
}

TEST_F(SourceChoice, StaysWithThePreviousSourceAmongEquals) {
    const Region earlier = AddNamed(L"Cam#", kLeft, 1);
    const Region later = AddNamed(L"Cam#", kRight, 2);
    ASSERT_OK(earlier->SetSignalState(kGood, 0));
    ASSERT_OK(later->SetSignalState(kBad, 0));
    board.RenderFrames(3);
    EXPECT_EQ(SignalOf(L"Cam#").quality, kUnknown);
    EXPECT_EQ(StatsOf(L"Cam#").z, 1);
}

// However many shots a frame works off, each counts for steadiness as it would in a frame of its own. The rival never
// shows a picture and comes first by name, so it is the source unless the other is steady.
TEST_F(SourceChoice, CountsEveryShotOfAFrameThatCatchesUpForSteadiness) {
    constexpr LONG kOverFiveSeconds = 6 * 25;
    constexpr LONG kLeftToSettle = 5;
    constexpr Rect kPlace{0, 0, 8, 8};
    const Picture picture = Picture::Solid(8, 8, kRed);
    board.Offer(Helper::kSemiHardTyped);
    const struct {
        const char* scene;
        bool fromBoard;
        // Shown by half once overtaken. It starts with a dropout, and then has fresh pictures for all but the last
        // shots that it needs to settle.
        bool late;
        bool queuedForEveryShot;
        LONG shots;
        bool steady;
    } cases[] = {
        {"a picture that the board feeds", true, false, false, kOverFiveSeconds, true},
        {"a client's pictures for every shot", false, false, true, kOverFiveSeconds, true},
        {"a client's picture that stands too long", false, false, false, kOverFiveSeconds, false},
        {"a late picture", false, true, false, 60, false},
        {"fresh pictures after a late one", false, true, true, 60, true},
    };
    LONG depth = 1;
    for (const auto& [scene, fromBoard, late, queuedForEveryShot, shots, steady] : cases) {
        SCOPED_TRACE(scene);
        const std::wstring key = std::wstring(1, static_cast<wchar_t>(L'A' + depth / 2)) + L"#";
        // Backgrounds and other regions never share a name.
        Region rival;
        Region region;
        if (fromBoard) {
            rival = client.CreateBackground(key + L"1", depth++);
            rival.Activate();
            board.Supply(key + L"2", Picture::Pattern(64, 48));
            region = client.CreateBackground(key + L"2", depth++, ZelBackgroundRegion_BoardPicture);
            region.SetAlpha(255);
        } else {
            rival = client.AddRegion(kPlace, depth++);
            rival.Name(key + L"1");
            region = client.AddRegion(kPlace, depth++, 1 << 20);
            region.Name(key + L"2");
            region.ShowLateShotsByHalf(late);
        }
        if (!fromBoard && !late) {
            region.Show(picture);
        }
        board.Render();
        for (LONG frame = 0; late && frame < 15 * 25 - kLeftToSettle; ++frame) {
            region.Show(picture, {.wholeWhenLate = false});
            board.Render();
        }
        EXPECT_EQ(SignalOf(key).source, key + (late ? L"1" : L"2"));

        const LONG next = region.NextShot();
        for (LONG shot = 0; queuedForEveryShot && shot < shots; ++shot) {
            region.Show(picture, {.number = next + shot, .wholeWhenLate = !late});
        }
        board.Render(shots);
        EXPECT_EQ(SignalOf(key).source, key + (steady ? L"2" : L"1"));
    }
}

TEST_F(SourceChoice, OfAPlainNameIsTheNewestRegionAndTheDisplacedOneStaysOutUntilItIsActivated) {
    const Region old = AddNamed(L"Logo", kLeft, 1, kRed);
    const Region fresh = AddNamed(L"Logo", kRight, 2, kBlue);
    EXPECT_TRUE(Matches(board.Render(), board.Blank().With(Picture::Solid(16, 16, kBlue), kRight.x0, 0)));
    fresh.Deactivate();
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
    old.Activate();
    EXPECT_TRUE(Matches(board.Render(), board.Blank().With(Picture::Solid(16, 16, kRed), kLeft.x0, 0)));
}

TEST_F(SourceChoice, WithoutASourceTheDelayGrowsUnlessTheLastOneAskedNotToBeWaitedFor) {
    const Region waited = AddNamed(L"Waited", kLeft, 1);
    const Region pausing = AddNamed(L"Pausing", kRight, 2);
    ASSERT_OK(pausing.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    ASSERT_OK(waited->SetSignalState(kGood, 100));
    board.RenderFrames(3);
    EXPECT_EQ(SignalOf(L"Waited"), (SignalState{L"Waited", kGood, 2}));
    EXPECT_EQ(SignalOf(L"Pausing"), (SignalState{L"Pausing", kUnknown, 0}));

    waited.Deactivate();
    pausing.Deactivate();
    board.RenderFrames(4);
    EXPECT_EQ(SignalOf(L"Waited"), (SignalState{L"", kUnknown, 6}));
    EXPECT_EQ(SignalOf(L"Pausing"), (SignalState{L"", kUnknown, 0}));
}

// A frame that catches up passes over all but its last ten shots. An inactive region is the source of none of them,
// though the frame before chose it, for this name or for another.
TEST_F(SourceChoice, WithoutASourceTheDelayCountsTheShotsThatAFrameCatchesUpOn) {
    constexpr Rect kPlace{0, 0, 16, 8};
    const Picture picture = Picture::Solid(kPlace.Width(), kPlace.Height(), kRed);
    const struct {
        const char* scene;
        // The name is three frames without a source when another's source joins it, inactive.
        bool formerSourceJoins;
        ULONGLONG delayBefore;
    } cases[] = {
        {"its source goes inactive", false, 0},
        {"an inactive source of another name joins it", true, 3},
    };
    LONG depth = 1;
    for (const auto& [scene, formerSourceJoins, delayBefore] : cases) {
        SCOPED_TRACE(scene);
        const std::wstring name = L"Solo" + std::to_wstring(depth);
        const Region solo = client.AddRegion(kPlace, depth++);
        solo.Name(name);
        const Region spare = client.AddRegion(kPlace, depth++);
        spare.Name(name + L"'s neighbour");
        // Fresh pictures for all the shots to come.
        const LONG first = solo.NextShot();
        for (LONG shot = first; shot < first + 200; ++shot) {
            solo.Show(picture, {.number = shot});
        }
        const auto recorder = MakeRecorder(kPlace);
        ASSERT_OK(AttachRecorder(board, name, recorder.Get()));
        board.RenderFrames(5);
        ASSERT_EQ(SignalOf(name), (SignalState{name, kUnknown, 0}));

        solo.Deactivate();
        if (formerSourceJoins) {
            board.RenderFrames(3);
            spare.Deactivate();
            spare.Name(name);
        }
        ULONGLONG delay = delayBefore;
        for (const LONG shots : {100, 1, 11, 60}) {
            SCOPED_TRACE(testing::Message() << "a frame of " << shots << " shots");
            // Then the name has no region at all.
            if (shots == 11) {
                solo.Name(L"");
                spare.Name(L"");
            }
            board.Render(shots);
            delay += shots;
            EXPECT_EQ(SignalOf(name), (SignalState{L"", kUnknown, delay}));
            EXPECT_EQ(recorder->TakeCalls().back(), fmt::format(L"{} at quality 0, {} behind, 25 fps", name, delay));
        }
    }
}

// Frames that find no region of a name leave it as it was, but for the delay; the first of them also forgets the
// quality.
TEST_F(SourceChoice, WhenTheLastRegionHasLeftTheSignalStaysUntilTheNextFrameAndTheDelayGrowsWithEveryFrame) {
    const Region region = AddNamed(L"Cam", kLeft, 1);
    ASSERT_OK(region->SetSignalState(kGood, 100));
    board.RenderFrames(3);
    region.Name(L"Other");
    EXPECT_EQ(SignalOf(L"Cam"), (SignalState{L"", kGood, 2}));
    board.Render();
    EXPECT_EQ(SignalOf(L"Cam"), (SignalState{L"", kUnknown, 3}));
    board.RenderFrames(40);
    EXPECT_EQ(SignalOf(L"Cam"), (SignalState{L"", kUnknown, 43}));

    // Nor does it matter how many shots a frame works off.
    board.Render(3);
    EXPECT_EQ(SignalOf(L"Cam"), (SignalState{L"", kUnknown, 46}));
    region.Name(L"Cam");
    region.Show(Picture::Solid(kLeft.Width(), kLeft.Height(), kRed));
    board.Render();
    EXPECT_EQ(SignalOf(L"Cam"), (SignalState{L"Cam", kGood, 0}));
}

}  // namespace
}  // namespace zeltest
