/*
 * Checks when a frame waits for late sound or pictures, and when a client waits for room in the
 * ring. One side runs on another thread through std::async while the test thread supplies or
 * removes what it waits for. A frame waits outside real-time mode only, up to a limit in
 * milliseconds that the scene sets on the board. Because timing varies between machines, tests
 * poll with WaitUntil or repeat with longer time-outs rather than trust a single pause.
 */
#include <chrono>
#include <future>

#include "tests/server/sound/sound_scene.h"
#include "tests/support/scene/bare_region.h"

namespace zeltest {
namespace {

using namespace std::chrono_literals;

// A frame that waits this long ends the test by its time limit.
constexpr LONG kForEver = 3'600'000;

// Its region owes the next frame both a picture and sound.
struct WaitingScene : SoundScene {
    explicit WaitingScene(LONG limit) {
        board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
        board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, limit);
    }

    // The task uses this scene and its log, so the scene must outlive the future, and the test
    // must not play or read the log before get() returns.
    std::future<Words> PlayOnAnotherThread() {
        return std::async(std::launch::async, [this] { return Play(); });
    }

    void ShowShot(LONG number) const { region.Show(Picture::Solid(8, 8, kRed), {.number = number}); }

    Track track{region};
};

// A slow machine can only turn the answer to true, so this may overlook a frame that should have
// finished but does not fail one that rightly waits.
bool StillWaits(const std::future<Words>& frame) {
    return frame.wait_for(60ms) == std::future_status::timeout;
}

TEST(SoundWait, OutsideRealTimeAFrameWaitsForItsLastSampleAndItsPicture) {
    for (const Output output : {Output::kComposed, Output::kRegionList}) {
        WaitingScene scene(kForEver);
        scene.board.Prefer(output);
        scene.ShowShot(0);
        // One sample short of a shot: 1 to 26.
        scene.track.Add(Counting(1, kShotFrames - 1));
        std::future<Words> frame = scene.PlayOnAnotherThread();
        EXPECT_TRUE(StillWaits(frame));
        // These are 27 to 54: the one missing from the first shot and the whole second shot. The
        // second frame then has its sound and waits for the picture alone.
        scene.track.Add(Counting(kShotFrames, 1 + kShotFrames));
        EXPECT_EQ(frame.get(), Counting(1));

        frame = scene.PlayOnAnotherThread();
        EXPECT_TRUE(StillWaits(frame));
        scene.ShowShot(1);
        EXPECT_EQ(frame.get(), Counting(1 + kShotFrames));
    }
}

TEST(SoundWait, TheWaitEndsAtTheLimit) {
    constexpr auto kLimit = 100ms;
    constexpr auto kClockTick = 16ms;
    for (const bool pictureIsLate : {false, true}) {
        WaitingScene scene(kLimit.count());
        // Each round leaves one thing to wait for. Without a wait for pictures, the empty ring is
        // late; with it, the sound has been moved to shot 100000, so nothing more can come for
        // this shot and only the picture is missing.
        ASSERT_OK(scene.region.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(pictureIsLate ? 0 : 1));
        scene.track.GoToShot(pictureIsLate ? 100000 : 0);
        // A busy machine may hold up any one frame, but not every one.
        EXPECT_TRUE(WaitUntil([&] {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(scene.Play(), Silence());
            const auto waited = std::chrono::steady_clock::now() - start;
            // The lower bound allows for a coarse clock and is expected of each attempt, while the
            // upper bound has to hold just once.
            EXPECT_GE(waited, kLimit - kClockTick);
            return waited < 2 * kLimit;
        }));
    }
}

TEST(SoundWait, NoFrameWaitsForSilenceAStandingRegionOrInRealTime) {
    WaitingScene scene(kForEver);
    scene.ShowShot(0);
    // Written silence counts as delivered sound. The 54 bytes fill exactly shot 0.
    scene.track.AddSilence(2 * kShotFrames);
    EXPECT_EQ(scene.Play(), Silence());

    scene.region.Activate(false);
    EXPECT_EQ(scene.Play(), Silence());

    scene.region.Activate();
    scene.board.SetProperty(ZelServerTargetProperty_RealTimeMode, 1);
    // The region stood still for a frame, so these five samples open shot 1. In real time the
    // frame leaves without the other 22 and without a picture.
    scene.track.Add(Counting(1, 5));
    EXPECT_EQ(scene.Play(), Joined({Counting(1, 5), Silence(kShotFrames - 5)}));
}

TEST(SoundWait, AFormatReplacedDuringTheWaitHoldsFromTheNextShot) {
    WaitingScene scene(kForEver);
    scene.region.Deactivate();
    // The region comes on air inside the second frame, which shows that this frame has begun.
    ASSERT_OK(scene.region->SetActive(1, 1, 1));
    scene.Play();

    std::future<Words> frame = scene.PlayOnAnotherThread();
    EXPECT_TRUE(WaitUntil([&] {
        LONG active = 0;
        LONG running = 0;
        return scene.region->GetActive(&active, &running) == S_OK && active != 0;
    }));
    CSoundTargetParamsM wide{1, 25, 32, 8, ZelTitleLngSoundFormat_7_1, SoundSampeType_Float, 25};
    EXPECT_OK(scene.board.As<IZelTitleServerSoundTargetLngM>()->SetSoundTargetParamsM(&wide));
    // A shot of the new format is one sample frame of eight floats. Shot 27 therefore starts at
    // sample frame 27, just where the waiting frame of 27 old samples ends.
    scene.track.GoToShot(kShotFrames);
    scene.track.Add(Floats(8, 1));
    scene.ShowShot(1);
    EXPECT_EQ(frame.get(), Silence());
    EXPECT_EQ(scene.Play<float>(), Floats(8, 1));
}

TEST(SoundWait, AClientThatWaitsForRoomGetsItFromTheNextFrame) {
    // The client sleeps for all of its time-out, so a short one is tried first.
    bool frameRanMeanwhile = false;
    for (LONG timeout = 200; timeout < 30000 && !frameRanMeanwhile; timeout *= 4) {
        SoundScene scene;
        const Track track(scene.region, 0, 1);
        // The ring holds one shot of the three offered, so the writer fills it and then sleeps. If
        // the frame below runs in that time, a second shot goes in and 54 samples are taken;
        // otherwise it is 27, and the time-out grows from 200 to 800, 3200 and 12800.
        auto writer =
            std::async(std::launch::async, [&] { return track.Offer(Counting(1, 3 * kShotFrames), timeout); });
        ASSERT_TRUE(WaitUntil([&] { return track.FreeBytes() == 0; }));
        EXPECT_EQ(scene.Play(), Counting(1));

        // It waits once only, so the third shot is left to it.
        frameRanMeanwhile = writer.get() == 2 * kShotFrames;
        EXPECT_EQ(scene.Play(), frameRanMeanwhile ? Counting(1 + kShotFrames) : Silence());
    }
    EXPECT_TRUE(frameRanMeanwhile);
}

TEST(SoundWait, ARegionThatIsDisconnectedWhileItsClientWaitsRefusesTheRest) {
    Board board;
    board.SetSound(SlowSound(1));
    HRESULT result = S_OK;
    for (LONG timeout = 200; timeout < 30000 && result == S_OK; timeout *= 4) {
        const BareRegion region(board, {0, 0, 8, 8}, 1);
        const auto sound = region.As<IZelTitleServerRegionSound>();
        ASSERT_OK(sound->CreateSoundFifo(1));
        // Two shots of 16-bit samples for a ring of one, so the writer has to wait. The buffer and
        // the count are declared before the future, whose destructor joins the writer before they
        // go.
        std::vector<BYTE> bytes(size_t{4} * kShotFrames);
        ULONG added = 0;
        auto writer = std::async(std::launch::async, [&] {
            return sound->AddSound(static_cast<ULONG>(bytes.size()), bytes.data(), &added, timeout);
        });
        ULONG room = 0;
        ASSERT_TRUE(WaitUntil([&] { return sound->GetSoundFreeSpace(&room) == S_OK && room == 0; }));
        ASSERT_OK(region.Holder()->Close());
        ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
        // Success means that the time-out ran out before the region was gone, and the loop tries a
        // longer one.
        result = writer.get();
    }
    EXPECT_RESULT(result, E_ACCESSDENIED);
}

}  // namespace
}  // namespace zeltest
