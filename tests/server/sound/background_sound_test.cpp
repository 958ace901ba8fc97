/*
 * Starts ramps of the background sound's volume through the client interface and checks the volume
 * at chosen global shots. The scene's board renders forward on demand, so shots have to be asked
 * for in ascending order, and a case that starts again at shot 100 needs a new scene. The same
 * state is also reached through the board's own interface, which reports the volumes of the
 * current and the next shot together.
 */
#include <map>

#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

constexpr auto kLine = SoundTransitionType_Line;

// A board whose next shot is global shot 100.
struct BackgroundScene {
    BackgroundScene() { board.Render(100); }

    // Renders just the gap since the last request: from shot 100, asking for 112 renders 12 shots.
    // std::exchange stores the new shot and hands back the old one, so a shot lower than the last
    // would give a negative count.
    double VolumeAt(LONG globalShot) {
        board.Render(globalShot - std::exchange(now, globalShot));
        double volume = -1;
        Require(sound->GetBGSoundVolume(&volume), "GetBGSoundVolume");
        return volume;
    }

    Board board;
    Client client{board};
    zel::ZelComPtr<IZelTitleTargetBGSound> sound = client.As<IZelTitleTargetBGSound>();
    zel::ZelComPtr<IZelTitleServerTargetBGSound> boardSide = board.As<IZelTitleServerTargetBGSound>();
    LONG now = 100;
};

TEST(BackgroundSound, RampsOverGlobalShots) {
    struct Case {
        const char* what;
        LONG shot;
        double seconds;
        std::map<LONG, double> volumes;
        CSoundTransitionType type = kLine;
    };
    // One second spans 25 shots, so the volume falls by 0.04 a shot, to 0.52 after 12. Shot 0 or a
    // passed one starts the ramp now, and a negative one counts ahead: -10 starts at 110. The 1.16
    // seconds have to count as 29 shots, since 28 would already give 0 at shot 128. A zero length
    // still takes one shot.
    const Case cases[] = {
        {"now", 0, 1, {{100, 1}, {101, 0.96}, {112, 0.52}, {125, 0}, {130, 0}}},
        {"the other type", 0, 1, {{105, 0.8}}, SoundTransitionType_Exp},
        {"a shot that has passed", 50, 1, {{100, 1}, {105, 0.8}}},
        {"a shot to come", 150, 1, {{150, 1}, {155, 0.8}}},
        {"in ten shots", -10, 1, {{110, 1}, {115, 0.8}}},
        {"a length just short of 29 shots", 0, 1.16, {{128, 1.0 / 29}, {129, 0}}},
        {"no length", -10, 0, {{110, 1}, {111, 0}}},
        {"an unknown type", 0, 1, {{100, 1}, {101, 0}}, static_cast<CSoundTransitionType>(7)},
        {"the farthest and longest", std::numeric_limits<LONG>::min(), 1e308, {{200, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        BackgroundScene scene;
        ASSERT_OK(scene.sound->AproximateBGSoundVolume(test.shot, 0, test.seconds, test.type));
        for (const auto& [shot, volume] : test.volumes) {
            EXPECT_NEAR(scene.VolumeAt(shot), volume, 1e-12) << shot;
        }
    }
}

TEST(BackgroundSound, MuteHidesARampASecondRampStartsAtItsEndAndAVolumeEndsIt) {
    BackgroundScene scene;
    ASSERT_OK(scene.sound->AproximateBGSoundVolume(0, 0, 1, kLine));
    LONG mute = 0;
    ASSERT_OK(scene.sound->SetBGSoundMute(5));
    ASSERT_OK(scene.sound->GetBGSoundMute(&mute));
    EXPECT_EQ(mute, 1);
    EXPECT_EQ(scene.VolumeAt(110), 0);

    double current = 0;
    double next = 0;
    ASSERT_OK(scene.sound->SetBGSoundMute(0));
    ASSERT_OK(scene.boardSide->GetBGSoundShotVolumes(&current, &next));
    EXPECT_NEAR(current, 0.6, 1e-12);
    EXPECT_NEAR(next, 0.56, 1e-12);

    // The new ramp rises from 0, the end of the first one, and not from the 0.6 reached at shot
    // 110, so five shots later it stands at 5/25 = 0.2. Left running, it would give 0.24 at shot
    // 116 instead of the 12 set below.
    ASSERT_OK(scene.sound->AproximateBGSoundVolume(0, 1, 1, kLine));
    EXPECT_NEAR(scene.VolumeAt(115), 0.2, 1e-12);
    ASSERT_OK(scene.sound->SetBGSoundVolume(12));
    EXPECT_EQ(scene.VolumeAt(116), 12);
}

TEST(BackgroundSound, BadValuesLeaveTheRampRunning) {
    BackgroundScene scene;
    ASSERT_OK(scene.sound->AproximateBGSoundVolume(0, 0, 1, kLine));
    for (const double value : {kNan, kInfinity, -kInfinity}) {
        SCOPED_TRACE(value);
        EXPECT_RESULT(scene.sound->SetBGSoundVolume(value), E_INVALIDARG);
        EXPECT_RESULT(scene.sound->AproximateBGSoundVolume(0, value, 1, kLine), E_INVALIDARG);
        EXPECT_RESULT(scene.sound->AproximateBGSoundVolume(0, 1, value, kLine), E_INVALIDARG);
    }
    EXPECT_RESULT(scene.sound->AproximateBGSoundVolume(0, 1, -0.5, kLine), E_INVALIDARG);
    double volume = 0;
    EXPECT_RESULT(scene.boardSide->GetBGSoundShotVolumes(&volume, nullptr), E_POINTER);
    EXPECT_NEAR(scene.VolumeAt(105), 0.8, 1e-12);
}

TEST(BackgroundSound, ClientsSeeTheSupportFlagAsTheBoardSetIt) {
    const BackgroundScene scene;
    LONG supported = -1;
    ASSERT_OK(scene.sound->GetBGSoundSupport(&supported));
    EXPECT_EQ(supported, 0);
    ASSERT_OK(scene.boardSide->SetBGSoundSupport(3));
    ASSERT_OK(scene.sound->GetBGSoundSupport(&supported));
    EXPECT_EQ(supported, 3);
    EXPECT_OK(scene.boardSide->GetBGSoundSupport(nullptr));
}

}  // namespace
}  // namespace zeltest
