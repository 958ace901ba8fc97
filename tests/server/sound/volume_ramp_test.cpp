/*
 * Measures volume ramps by playing a constant signal of 1 and -1, which makes each sample heard
 * the gain at that moment. RampScene fills the ring, a test asks for a ramp, and ExpectShotOnLine
 * plays one shot and compares it with a straight line. Since that method renders, each call moves
 * the region on by a shot, and later expectations must be shifted to match. At 675 sample frames a
 * second, a ramp of one second lasts 25 shots and changes by 1/25 of its height in each.
 */
#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

constexpr auto kLine = SoundTransitionType_Line;

// A steady full-scale signal, so that each sample that is heard is the gain at its position.
struct RampScene : SoundScene {
    RampScene() : SoundScene(SlowSound(2, SoundSampeType_Float)) { FeedFromShot(0); }

    // Going to the shot first drops what was written from there on, so the 20 new shots fit the
    // ring of 25.
    void FeedFromShot(LONG shot) const {
        track.GoToShot(shot);
        track.Add(Repeated<float>({1, -1}, 20 * kShotFrames));
    }

    // The gains of the next shot lie on the line from `from` at sample frame `begin` to `to` at `end`, where frames
    // count from the start of that shot.
    void ExpectShotOnLine(double from, int begin, double to, int end) {
        const Floats heard = Play<float>();
        ASSERT_EQ(heard.size(), 2U * kShotFrames);
        for (int frame = 0; frame < kShotFrames; ++frame) {
            // Outside the ramp the clamp holds the gain at either end. begin must be less than
            // end, as their difference divides, so a ramp already over is given as -1 to 0, which
            // puts each frame at the end value.
            const double gain = from + (to - from) * (std::clamp(frame, begin, end) - begin) / (end - begin);
            ASSERT_NEAR(heard[2 * frame], gain, 1e-6) << "frame " << frame;
            ASSERT_EQ(heard[2 * frame + 1], -heard[2 * frame]);
        }
    }

    Track track{region, 0, 25};
};

TEST(VolumeRamp, FollowsAStraightLineFromTheShotAskedFor) {
    struct Case {
        const char* what;
        LONG shot;
        double seconds;
        int begin;
        int end;
        CSoundTransitionType type = kLine;
    };
    // Two shots have been played when the ramp is asked for; begin and end count from there.
    const Case cases[] = {
        {"now", 0, 0.1, 0, 67},
        {"the other type", 0, 0.1, 0, 67, SoundTransitionType_Exp},
        {"at a local shot", 3, 0.02, 27, 40},
        {"in two shots", -2, 0.02, 54, 67},
        {"begun in the past", 1, 0.1, 0, 40},
        {"over in the past", 1, 0.02, -1, 0},
        {"at once", 0, 0, -1, 0},
        {"a step in one shot", -1, 0, 27, 28},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        RampScene scene;
        scene.board.RenderFrames(2);
        ASSERT_OK(scene.track->AproximateVolume(0, test.shot, 0.25, test.seconds, test.type));
        for (int played = 0; played < 4 * kShotFrames; played += kShotFrames) {
            // Both ends move back by the frames already played, so the line carries over from shot
            // to shot.
            scene.ExpectShotOnLine(1, test.begin - played, 0.25, test.end - played);
        }
        EXPECT_EQ(scene.track.Volume(), 0.25);
    }
}

TEST(VolumeRamp, RunsOnWhileMutedStarvedOrDroppedButNotWhileTheRegionStands) {
    RampScene scene;
    ASSERT_OK(scene.track->AproximateVolume(0, 0, 0, 25 * kShotSeconds, kLine));
    ASSERT_OK(scene.track->SetMute(0, 1));
    EXPECT_EQ(scene.Play<float>(), Floats(2 * kShotFrames));
    EXPECT_NEAR(scene.track.Volume(), 0.96, 1e-12);

    ASSERT_OK(scene.track->SetMute(0, 0));
    // This empties the ring ahead of the region. The nine shots then elapse in one frame without
    // sound, yet the ramp has done 10 of its 25 shots and stands at 0.6.
    scene.track.GoToShot(0);
    scene.board.Render(9);
    EXPECT_NEAR(scene.track.Volume(), 0.6, 1e-12);
    scene.region.Activate(false);
    scene.board.Render(3);

    scene.region.Activate();
    // The three shots while the region stood do not count. It is still at local shot 10, with 15
    // shots of the ramp to go.
    scene.FeedFromShot(10);
    scene.ExpectShotOnLine(0.6, 0, 0, 15 * kShotFrames);
}

TEST(VolumeRamp, ANewRampLeavesFromTheVolumeReachedAndAPlainVolumeEndsIt) {
    RampScene scene;
    ASSERT_OK(scene.track->AproximateVolume(0, 0, 0, 1, kLine));
    scene.board.RenderFrames(5);
    ASSERT_OK(scene.track->AproximateVolume(0, 0, 2, 1, kLine));
    // Five of 25 shots bring the volume from 1 to 0.8, and the new ramp has to start there without
    // a step.
    scene.ExpectShotOnLine(0.8, 0, 2, kSlowRate);
    ASSERT_OK(scene.track->SetVolume(0, 0.5));
    scene.ExpectShotOnLine(0.5, 0, 0.5, 1);
}

TEST(VolumeRamp, KeepsToItsLineWhenTheRegionJumpsBack) {
    RampScene scene;
    ASSERT_OK(scene.track->AproximateVolume(0, 0, 0, 1, kLine));
    for (int round = 0; round < 3; ++round) {
        // The ramp is tied to the region's shots rather than to elapsed time, so shot 0 has the
        // gain 1 again in each round. Played samples are gone, which is why the signal is fed anew
        // after the jump.
        scene.ExpectShotOnLine(1, 0, 0, kSlowRate);
        scene.board.RenderFrames(15);
        scene.region.SetLocalShot(0);
        scene.FeedFromShot(0);
    }
}

TEST(VolumeRamp, ValuesOutOfRangeOrNotFiniteChangeNothing) {
    RampScene scene;
    const auto sound = scene.region.As<IZelTitleRegionSound>();
    // This ramp is the witness: if a refused request below altered anything, the shot played
    // afterwards would leave its line.
    ASSERT_OK(sound->AproximateVolume(0, 0, 1, kLine));
    for (const double volume : {-0.1, 10.5, kNan, kInfinity}) {
        SCOPED_TRACE(volume);
        EXPECT_RESULT(sound->SetVolume(volume), E_INVALIDARG);
        EXPECT_RESULT(sound->AproximateVolume(0, volume, 1, kLine), E_INVALIDARG);
    }
    for (const double seconds : {-0.1, kNan, kInfinity}) {
        EXPECT_RESULT(sound->AproximateVolume(0, 1, seconds, kLine), E_INVALIDARG) << seconds;
    }
    EXPECT_RESULT(sound->AproximateVolume(0, 1, 1, static_cast<CSoundTransitionType>(7)), E_INVALIDARG);
    scene.ExpectShotOnLine(1, 0, 0, kSlowRate);

    // The farthest start and the longest ramp merely never come.
    ASSERT_OK(sound->AproximateVolume(std::numeric_limits<LONG>::min(), 0, 1e308, kLine));
    // The new ramp replaces the old one, which had come to 0.96 after one shot, and holds that
    // value. Its start cannot be negated within a LONG, and 1e308 seconds times 675 exceeds a
    // double.
    scene.ExpectShotOnLine(0.96, 0, 0.96, 1);
}

TEST(VolumeRamp, ThePlainInterfaceSetsEveryLanguageAndReadsTheFirst) {
    const SoundScene scene(SlowSound(1, SoundSampeType_16bit, 2));
    const auto sound = scene.region.As<IZelTitleRegionSound>();
    const Track second(scene.region, 1);
    LONG mute = 0;
    ASSERT_OK(sound->SetMute(5));
    ASSERT_OK(second->GetMute(1, &mute));
    // The value is handed back as it was given, not reduced to 1.
    EXPECT_EQ(mute, 5);
    ASSERT_OK(sound->SetVolume(3));
    EXPECT_EQ(second.Volume(), 3);
    ASSERT_OK(sound->AproximateVolume(0, 2, 0, kLine));
    // A ramp of no length takes effect without a frame being rendered.
    EXPECT_EQ(second.Volume(), 2);

    double volume = 0;
    ASSERT_OK(second->SetVolume(1, 4));
    ASSERT_OK(sound->GetVolume(&volume));
    EXPECT_EQ(volume, 2);
}

}  // namespace
}  // namespace zeltest
