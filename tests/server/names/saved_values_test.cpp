/*
 * Checks the values that are set by name instead of on a region: alpha, volume, mute, sound input
 * and animations. They are kept with the name, reach the regions that hold it, and are handed to a
 * region that joins later, while a layout only moves the newest region. The statistics show the
 * values of the region that is the name's source, or those kept with the name when there is none,
 * and they follow a change from the next frame on. A long comparison checks that a name which no
 * shot visits reads the same as one that every shot visits.
 */
#include <cmath>
#include <functional>
#include <future>
#include <limits>

#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

constexpr Rect kPlace{8, 4, 24, 12};

using ValuesByName = NameScene;

TEST_F(ValuesByName, ReachARegionThatJoinsLaterAndOutliveIt) {
    constexpr LONG kRightChannelOnly = 1;
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam#"), 128));
    ASSERT_OK(names->SetVolume(Bstr(L"Cam#7"), 0.5));
    ASSERT_OK(inputs->SetRegionSoundInput(Bstr(L"Cam#"), kRightChannelOnly, 0));
    ASSERT_OK(names->SetMute(Bstr(L"RAux Cam#"), 0));
    ASSERT_OK(names->SetVolume(Bstr(L"RAux Cam#2"), 0.25));
    ASSERT_OK(names2->SetSecondaryVolume(Bstr(L"Cam#"), 2));

    // Each region ends with its round, so the second one can only get the values from the name.
    for (const LONG z : {1, 2}) {
        const Region region = AddNamed(L"Cam#" + std::to_wstring(z), kPlace, z);
        Play(region, Track(region), {1000, 2000});
        // The right channel alone at half volume gives 2000 x 0.5 = 1000 on both sides. The
        // unmuted secondary sound adds a quarter of each channel, 250 and 500, and the secondary
        // volume of 2 doubles the sums to 2500 and 3000.
        EXPECT_EQ(Listen(), Tone(2 * (1000 + 250), 2 * (1000 + 500)));
        // White at alpha 128 comes out as 128 in all four channels, since the colours are scaled
        // along with the alpha.
        EXPECT_TRUE(Matches(board.Frame().Crop(kPlace), Picture::Solid(16, 8, {128, 128, 128, 128}), 1));
        double secondary = 0;
        EXPECT_OK(region->GetSecondaryVolume(&secondary));
        EXPECT_EQ(secondary, 2);
    }
}

TEST_F(ValuesByName, ReachEveryRegionOfTheNameAtOnceAndNoOther) {
    const Region source = AddNamed(L"Cam#1", kPlace, 1);
    const Region spare = AddNamed(L"Cam#2", kPlace, 2);
    const Region other = AddNamed(L"Cam", kPlace, 3);
    // The request names "Cam#1" but goes by the key "Cam#", so it reaches both regions of that key
    // and passes by "Cam".
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam#1"), 10));
    ASSERT_OK(names->SetMute(Bstr(L"Cam#1"), 1));
    EXPECT_EQ(source.Placement().alfa, 10);
    EXPECT_EQ(spare.Placement().alfa, 10);
    EXPECT_EQ(other.Placement().alfa, 255);

    Play(source, Track(source), {100, 100});
    Play(other, Track(other), {7, 8});
    // The muted name adds nothing, so only the other region's tone is left.
    EXPECT_EQ(Listen(), Tone(7, 8));
}

TEST_F(ValuesByName, AnimationsKeepTheirGlobalShotsInARegionThatJoinsLater) {
    ASSERT_OK(names->AnimateRegionAlfa(Bstr(L"Cam"), 0, 130, 150));
    ASSERT_OK(names->AnimateRegionVolume(Bstr(L"Cam"), 0, 130, 150));
    board.Render();
    // With the frame before, 120 shots have passed and the next global shot is 120.
    board.Render(119);

    const Region region = client.AddRegion(kPlace, 1);
    // Local shot 20 falls on global shot 120, which puts the region 100 shots behind. The stored
    // animation from 130 to 150 therefore has to become 30 to 50 in the region.
    region.SetLocalShot(20);
    const Track track(region);
    region.Name(L"Cam");
    region.Show(Picture::Solid(16, 8, kWhite));
    EXPECT_EQ(region.Placement().FromAlfaShot, 30);
    EXPECT_EQ(region.Placement().ToAlfaShot, 50);

    // These frames cover global shots 120 to 140. Shot 140 is the middle of the animation, so
    // alpha and volume are both halfway to zero.
    board.RenderFrames(21);
    EXPECT_EQ(StatsOf(L"Cam").alfa, 255 - 127);
    EXPECT_NEAR(StatsOf(L"Cam").SoundVolume, 0.5, 1e-6);
}

TEST_F(ValuesByName, APlainValueEndsTheStoredAnimation) {
    ASSERT_OK(names->AnimateRegionAlfa(Bstr(L"Cam"), 0, 1, 2));
    ASSERT_OK(names->AnimateRegionVolume(Bstr(L"Cam"), 0, 1, 2));
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam"), 200));
    ASSERT_OK(names->SetVolume(Bstr(L"Cam"), 3));
    const Region region = AddNamed(L"Cam", kPlace, 1);
    // Shots 1 and 2 pass in these frames. An animation that was still stored would have brought
    // both values down to 0.
    board.RenderFrames(5);
    EXPECT_EQ(StatsOf(L"Cam").alfa, 200);
    EXPECT_EQ(StatsOf(L"Cam").SoundVolume, 3);
}

TEST_F(ValuesByName, ThatARegionRefusesAreBadArgumentsAndAreNotKept) {
    const Region first = AddNamed(L"Cam#1", kPlace, 1);
    // The four values lie just outside what a region accepts: alpha above 255 or below 0, and
    // volume above 10 or below 0.
    EXPECT_RESULT(names->SetAlfa(Bstr(L"Cam#"), 256), E_INVALIDARG);
    EXPECT_RESULT(names->AnimateRegionAlfa(Bstr(L"Cam#"), -1, 1, 2), E_INVALIDARG);
    EXPECT_RESULT(names->SetVolume(Bstr(L"Cam#"), 10.5), E_INVALIDARG);
    EXPECT_RESULT(names->AnimateRegionVolume(Bstr(L"Cam#"), -1, 1, 2), E_INVALIDARG);

    // Without a source, the statistics show what was kept.
    first.Deactivate();
    board.Render();
    EXPECT_EQ(StatsOf(L"Cam#").alfa, 255);
    EXPECT_EQ(StatsOf(L"Cam#").SoundVolume, 1);
}

TEST_F(ValuesByName, ThatAreNotFiniteAreRefusedEvenWithoutARegion) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // With no region to refuse them, the request itself has to turn these values away, or they
    // would wait for the next region that joins.
    for (const double volume : {std::nan(""), kInfinity, -kInfinity}) {
        SCOPED_TRACE(volume);
        EXPECT_RESULT(names2->SetSecondaryVolume(Bstr(L"Cam"), volume), E_INVALIDARG);
        EXPECT_RESULT(names->SetVolume(Bstr(L"Cam"), volume), E_INVALIDARG);
        EXPECT_RESULT(names->SetVolume(Bstr(L"RAux Cam"), volume), E_INVALIDARG);
        EXPECT_RESULT(names->AnimateRegionVolume(Bstr(L"Cam"), volume, 0, 1), E_INVALIDARG);
    }
    const Region region = AddNamed(L"Cam", kPlace, 1);
    Play(region, Track(region), {5, 6});
    // The tone comes through unchanged, so none of the refused volumes was kept.
    EXPECT_EQ(Listen(), Tone(5, 6));
}

TEST_F(ValuesByName, StatisticsShowTheSourceAndThenWhatWasSetSince) {
    board.RenderFrames(3);
    const auto summary = [&](const wchar_t* name) {
        const CNamedRegionStats s = StatsOf(name);
        return std::vector<double>{1.0 * s.CurrShot, 1.0 * s.LastUsedDataShot, 1.0 * s.GlobalShot, 1.0 * s.Active,
                                   1.0 * s.Running,  1.0 * s.SoundMute,        s.SoundVolume,      1.0 * s.alfa,
                                   1.0 * s.z};
    };
    // Without a record the name shows defaults: no shot used yet, which is -1, the next global
    // shot, full alpha and a volume of 1.
    EXPECT_EQ(summary(L"Cam"), (std::vector<double>{0, -1, 3, 0, 0, 0, 1, 255, 0}));

    const Region region = AddNamed(L"Cam", kPlace, 5);
    region.SetAlpha(90);
    ASSERT_OK(region.As<IZelTitleRegionSound>()->SetVolume(2));
    board.RenderFrames(2);
    // Five shots have passed, so the current global shot is 4. The region has been on air for two
    // of them and is at its shot 1, with 0 used before it.
    EXPECT_EQ(summary(L"Cam"), (std::vector<double>{1, 0, 4, 1, 1, 0, 2, 90, 5}));
    // The secondary sound has a mute and a volume of its own, so the region's volume of 2 does not
    // show here. Everything else comes from the same source.
    EXPECT_EQ(summary(L"RAux Cam"), (std::vector<double>{1, 0, 4, 1, 1, 1, 1, 90, 5}));
    const CNamedRegionStats stats = StatsOf(L"Cam");
    EXPECT_EQ((Rect{stats.x0, stats.y0, stats.x1, stats.y1}), kPlace);

    region.Name(L"");
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam"), 7));
    ASSERT_OK(names->SetMute(Bstr(L"Cam"), 1));
    board.Render();
    // Alpha and mute follow the requests made since, while the shots, the volume and the depth
    // stay as the last source left them.
    EXPECT_EQ(summary(L"Cam"), (std::vector<double>{1, 0, 4, 1, 1, 1, 2, 7, 5}));
}

// However long it has been since the last request.
TEST_F(ValuesByName, OfANameWithoutRegionsShowInItsStatisticsFromTheNextFrameOn) {
    board.RenderFrames(2);
    ASSERT_OK(names->SetAlfa(Bstr(L"Idle"), 7));
    // The request was made after the last frame, so the statistics still show the default.
    EXPECT_EQ(StatsOf(L"Idle").alfa, 255);
    board.Render();
    EXPECT_EQ(StatsOf(L"Idle").alfa, 7);

    board.RenderFrames(30);
    ASSERT_OK(names->SetAlfa(Bstr(L"Idle"), 9));
    ASSERT_OK(names->SetVolume(Bstr(L"RAux Idle"), 0.5));
    EXPECT_EQ(StatsOf(L"Idle").alfa, 7);
    EXPECT_EQ(StatsOf(L"RAux Idle").SoundVolume, 1.0);
    board.Render();
    EXPECT_EQ(StatsOf(L"Idle").alfa, 9);
    EXPECT_EQ(StatsOf(L"RAux Idle").SoundVolume, 0.5);
    EXPECT_EQ(StatsOf(L"Idle").SoundVolume, 1.0);
    // The record was made when the next shot was 2, and with no source this number stands still.
    // The signal's delay does go on, by 1 + 30 + 1 = 32 shots.
    EXPECT_EQ(StatsOf(L"Idle").GlobalShot, 2);
    EXPECT_EQ(SignalOf(L"Idle"), (SignalState{L"", kUnknown, 32}));

    // A frame that catches up on many shots counts them all.
    board.Render(25);
    EXPECT_EQ(SignalOf(L"Idle"), (SignalState{L"", kUnknown, 32 + 25}));
}

// What every shot would have made of a name that no shot visits is worked out when it is read. So it shows what a name
// shows that every shot visits, because it holds a region, though one that is never its source. Only the idle name is
// kept alive: a single name can be, and no shot need visit it for that either.
TEST_F(ValuesByName, OfANameThatNoShotVisitsAreWhatEveryShotWouldHaveMadeOfThem) {
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    board.RenderFrames(2);
    const Region neverOnAir = client.CreateRegion();
    neverOnAir.Name(L"Visited");
    // Reading the statistics gives the idle name its record now, so that both names count their
    // shots from the same point.
    StatsOf(L"Idle");
    // Makes the same request for both names, so that their histories differ only in whether a
    // region holds them.
    const auto request = [&](const std::function<HRESULT(const std::wstring&)>& call) {
        for (const wchar_t* name : {L"Idle", L"Visited"}) {
            Require(call(name), "A request by name");
        }
    };
    // The requests in each row come before its frame, and the number of shots says how far that
    // single frame moves on. Large steps test the sum that stands in for many separate visits.
    const struct {
        LONG shots;
        std::function<void()> before;
    } frames[] = {
        {1, [] {}},
        {2, [&] { request([&](const std::wstring& name) { return names->SetAlfa(Bstr(name), 40); }); }},
        {11, [] {}},
        {1, [&] { request([&](const std::wstring& name) { return names->SetVolume(Bstr(L"RAux " + name), 0.5); }); }},
        {25, [&] { request([&](const std::wstring& name) { return names->SetMute(Bstr(name), 1); }); }},
        {60, [&] { ASSERT_OK(names->KeepPictureAlive(Bstr(L"Idle"), 1, -30)); }},
        {3,
         [&] {
             request([&](const std::wstring& name) { return names->SetAlfa(Bstr(name), 90); });
             request([&](const std::wstring& name) { return names->SetVolume(Bstr(name), 2); });
         }},
        {100,
         [&] {
             ASSERT_OK(names->KeepPictureAlive(Bstr(L"Idle"), 0, 0));
             ASSERT_OK(names->KeepPictureAlive(Bstr(L"Idle"), 1, -99));
         }},
        {1, [] {}},
    };
    ULONGLONG elapsed = 0;
    for (const auto& [shots, before] : frames) {
        SCOPED_TRACE(testing::Message() << "after " << elapsed << " shots, a frame of " << shots);
        before();
        board.Render(shots);
        elapsed += shots;
        for (const std::wstring prefix : {L"", L"RAux "}) {
            EXPECT_EQ(Describe(StatsOf(prefix + L"Idle")), Describe(StatsOf(prefix + L"Visited")));
        }
        EXPECT_EQ(SignalOf(L"Idle"), SignalOf(L"Visited"));
        // Comparing the two names is not enough, since both could be wrong in the same way. The
        // delay also has to equal the shots counted here.
        EXPECT_EQ(SignalOf(L"Idle"), (SignalState{L"", kUnknown, elapsed}));
    }
}

// A frame that catches up keeps the name's source, whose values the statistics go on showing while the frame waits for
// a late region.
TEST_F(ValuesByName, StatisticsShowTheSourceWhileAFrameThatCatchesUpWaits) {
    const Region region = AddNamed(L"Cam", kPlace, 5);
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam"), 7));
    ASSERT_OK(names->SetVolume(Bstr(L"Cam"), 0.5));
    // The region's own 90 and 2 replace the 7 and 0.5 it took from the name. If the statistics
    // fell back to the name's values during the wait, the last check would see those instead.
    region.SetAlpha(90);
    ASSERT_OK(region.As<IZelTitleRegionSound>()->SetVolume(2));
    board.Render();

    // The frame passes over all but the last ten of its shots. At the first of those the region's one shot is overdue,
    // and the frame waits for the next.
    board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
    board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, 1'000'000);
    // The frame blocks until the region is let off, so it runs on a thread of its own while this
    // one reads the statistics.
    auto frame = std::async(std::launch::async, [&] { board.Render(25); });
    // Shot 0 is done and the frame covers shots 1 to 25. The last ten begin at 16, which is 1 + 25
    // - 10.
    const bool waits = WaitUntil([&] { return region.NextShot() == 1 + 25 - 10; });
    const CNamedRegionStats stats = StatsOf(L"Cam");
    // The frame is released before the wait is checked. A failed check would leave the test at
    // once, and the future would then wait for a frame that nothing lets go.
    ASSERT_OK(region.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    frame.get();
    ASSERT_TRUE(waits);
    EXPECT_EQ(std::tuple(stats.alfa, stats.SoundVolume), std::tuple(90, 2.0));
}

TEST_F(ValuesByName, ALayoutMovesTheNewestRegionOnlyAndIsNotKept) {
    constexpr Rect kMoved{32, 16, 48, 24};
    // A layout needs a region to act on. Nothing is stored for later, unlike with the other
    // values.
    EXPECT_RESULT(names->SetLayout(Bstr(L"Cam#"), 32, 16, 48, 24, 9), zel::kNotFound);
    const Region first = AddNamed(L"Cam#1", kPlace, 1);
    const Region second = AddNamed(L"Cam#2", kPlace, 2);
    // The number after the mark does not select a region: the second one moves because it joined
    // last.
    ASSERT_OK(names->SetLayout(Bstr(L"Cam#1"), 32, 16, 48, 24, 9));
    EXPECT_EQ(RectOf(first.Placement()), kPlace);
    EXPECT_EQ(RectOf(second.Placement()), kMoved);
    // A third region joins at its own place, which shows that the layout was not kept. It ends
    // with this line.
    EXPECT_EQ(RectOf(AddNamed(L"Cam#3", kPlace, 3).Placement()), kPlace);

    // The region takes the depth and refuses the rectangle.
    ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 2; }));
    EXPECT_RESULT(names->SetLayout(Bstr(L"Cam#"), 1, 0, 17, 8, 4), E_INVALIDARG);
    EXPECT_EQ(RectOf(second.Placement()), kMoved);
    EXPECT_EQ(second.Placement().z, 4);
}

}  // namespace
}  // namespace zeltest
