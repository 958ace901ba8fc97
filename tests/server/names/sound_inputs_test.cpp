/*
 * Checks the sound inputs of a named region: which there are, how a switch between them is timed,
 * and which levels are reported through them. The fixture has one region, "Cam", with a track and
 * a second language, and reaches it through the names "Cam" and "RAux Cam", which each keep an
 * input of their own. The level tests first play known samples in both languages, so the expected
 * numbers follow from those samples.
 */
#include <array>

#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

constexpr LONG kLeftOnly = 0;
constexpr LONG kRightOnly = 1;
// The id listed as "Stereo". It leaves left and right as they are, and a name has it until it is
// switched.
constexpr LONG kAsItIs = 800;

class NameInputs : public NameScene {
protected:
    NameInputs() : NameScene({.moreLanguages = {L"Second"}}) {}

    LONG InputOf(const wchar_t* name) const {
        LONG input = -1;
        Require(inputs->GetRegionSoundInput(Bstr(name), &input), "GetRegionSoundInput");
        return input;
    }

    // The peaks are 1/8 and 1/4 in the first language, 1/2 and 1/16 in the second, at global shot 2.
    void PlayBothLanguages() {
        // These are shots 0 and 1, so the sound that follows falls on shot 2, which LevelsOf
        // expects.
        board.RenderFrames(2);
        // A level is the sample's size over 32768, without its sign: 4096 gives 0.125 and -8192
        // gives 0.25.
        Play(region, track, {4096, -8192});
        Play(region, Track(region, 1), {16384, 2048});
        board.Render();
    }

    // Returns just the levels that the call wrote, and checks that the reported count agrees with
    // them.
    std::vector<double> LevelsOf(const wchar_t* name, LONG room) const {
        std::vector<double> levels(8, -1);
        LONG count = -1;
        LONG channels = 0;
        LONG shot = 0;
        Require(names->GetSoundRegionLevels(Bstr(name), room, &count, &channels, &shot, levels.data()),
                "GetSoundRegionLevels");
        // A level is not negative, so -1 marks an untouched slot. With room for 3, five slots are
        // erased and three remain.
        std::erase(levels, -1);
        EXPECT_EQ(count, std::ssize(levels));
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(shot, 2);
        return levels;
    }

    // Must stay above track, which is initialised from it: members are initialised in the order of
    // their declaration.
    const Region region = AddNamed(L"Cam", {0, 0, 8, 8}, 1);
    const Track track{region};
};

TEST_F(NameInputs, AreTheWaysOfLayingSoundOnTheTargetsChannels) {
    const Bstr name(L"RAux Cam");
    LONG count = 0;
    EXPECT_OK(inputs->GetRegionSoundInputsCount(name, &count));
    ASSERT_EQ(count, 3);
    const std::pair<const wchar_t*, LONG> expected[] = {{L"Mono1", 0}, {L"Mono2", 1}, {L"Stereo", 800}};
    zel::ZelComBSTR text;
    LONG id = -1;
    LONG videoId = 0;
    for (LONG index = 0; index < count; ++index) {
        EXPECT_OK(inputs->GetRegionSoundInputInfo(name, index, text.Put(), &id, &videoId));
        EXPECT_EQ(text.View(), expected[index].first);
        EXPECT_EQ(id, expected[index].second);
        // It starts at 0, so -1 must have come from the call.
        EXPECT_EQ(videoId, -1);
    }
    // The valid indexes are 0 to 2, so 3 and -1 lie just outside on either side.
    EXPECT_RESULT(inputs->GetRegionSoundInputInfo(name, 3, text.Put(), &id, &videoId), E_INVALIDARG);
    EXPECT_RESULT(inputs->GetRegionSoundInputInfo(name, -1, text.Put(), &id, &videoId), E_INVALIDARG);
    EXPECT_RESULT(inputs->GetRegionSoundInputInfo(name, 0, nullptr, &id, &videoId), E_POINTER);
    EXPECT_OK(inputs->GetRegionVideoInputsCount(Bstr(L"Cam"), &count));
    EXPECT_EQ(count, 0);
}

TEST_F(NameInputs, HaveDefaultsEvenOnATargetWithoutSound) {
    const Board silent;
    for (const auto& defaults : {board.As<IZelTitleServerDefaults>(), silent.As<IZelTitleServerDefaults>()}) {
        // The starting values differ from the expected 800, 0 and 1.0, so a call that wrote
        // nothing would fail the test.
        LONG input = 0;
        LONG mute = 1;
        double volume = 0;
        EXPECT_OK(defaults->GetRegionSoundInputDefaultID(Bstr(L"Nobody"), &input));
        EXPECT_OK(defaults->GetRegionSoundDefaults(Bstr(L"Nobody"), &mute, &volume));
        EXPECT_EQ(std::tuple(input, mute, volume), std::tuple(kAsItIs, 0, 1.0));
    }
}

TEST_F(NameInputs, SwitchAtTheShotAskedFor) {
    // This uses up shots 0 to 4. The first hear is shot 5, still unswitched, and the second is
    // shot 6, where the right channel's 20 sounds on both sides.
    board.RenderFrames(5);
    const auto hear = [&] {
        Play(region, track, {10, 20});
        return Listen();
    };
    ASSERT_OK(inputs->SetRegionSoundInput(Bstr(L"Cam"), kRightOnly, 6));
    EXPECT_EQ(hear(), Tone(10, 20));
    EXPECT_EQ(InputOf(L"Cam"), kAsItIs);
    EXPECT_EQ(hear(), Tone(20, 20));
    EXPECT_EQ(InputOf(L"Cam"), kRightOnly);
    EXPECT_EQ(InputOf(L"RAux Cam"), kAsItIs);

    // With -1 for the shot, the next frame still has the old input and the one after it the new.
    ASSERT_OK(inputs->SetRegionSoundInput(Bstr(L"Cam"), kLeftOnly, -1));
    EXPECT_EQ(hear(), Tone(20, 20));
    EXPECT_EQ(hear(), Tone(10, 10));
}

TEST_F(NameInputs, CannotBeSwitchedToWhatIsNotListedOrForWhatTheBoardFeeds) {
    const Region input = client.CreateBackground(L"Input", 2, ZelBackgroundRegion_BoardPicture);
    // 100 is not among the listed ids 0, 1 and 800.
    EXPECT_RESULT(inputs->SetRegionSoundInput(Bstr(L"Cam"), 100, 0), E_INVALIDARG);
    EXPECT_RESULT(inputs->SetRegionSoundInput(Bstr(L"Input"), kLeftOnly, 0), E_INVALIDARG);
}

TEST_F(NameInputs, LevelsComeLanguageByLanguageThroughTheNamesInput) {
    ASSERT_OK(inputs->SetRegionSoundInput(Bstr(L"RAux Cam"), kRightOnly, 0));
    PlayBothLanguages();
    EXPECT_EQ(LevelsOf(L"Cam", 8), (std::vector{0.125, 0.25, 0.5, 0.0625}));
    // The room may end in the middle of a language: its left level is given and its right one
    // dropped.
    EXPECT_EQ(LevelsOf(L"Cam", 3), (std::vector{0.125, 0.25, 0.5}));
    // The right channel feeds both sides, so each language shows its right peak twice.
    EXPECT_EQ(LevelsOf(L"RAux Cam", 8), (std::vector{0.25, 0.25, 0.0625, 0.0625}));
}

TEST_F(NameInputs, ANegativeRoomForLevelsGivesNone) {
    PlayBothLanguages();
    EXPECT_EQ(LevelsOf(L"Cam", -3), std::vector<double>{});

    const BareRegion bare(board, {0, 0, 8, 8}, 2);
    for (const auto& meter : {bare.As<IZelTitleServerPreview>(), board.As<IZelTitleServerPreview>()}) {
        // The count must change from -1 to 0, while level must keep its -1.
        std::array<LONG, 3> out{-1, -1, -1};
        double level = -1;
        EXPECT_OK(meter->GetSoundLevels(-3, &out[0], &out[1], &out[2], &level));
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(level, -1);
        EXPECT_RESULT(meter->GetSoundLevels(1, &out[0], &out[1], &out[2], nullptr), E_POINTER);
    }
}

TEST_F(NameInputs, TheLevelOfAnInputIsItsHighestInAnyLanguage) {
    PlayBothLanguages();
    const auto levels = board.As<IZelTitleServerIOLevels>();
    const struct {
        const wchar_t* name;
        LONG input;
        HRESULT answer;
        double level;
        LONG shot;
    } cases[] = {{L"Cam", kLeftOnly, S_OK, 0.5, 2},
                 {L"Cam", kRightOnly, S_OK, 0.25, 2},
                 {L"Cam", kAsItIs, S_OK, 0.5, 2},
                 {L"Cam", 2, E_INVALIDARG, 0, -1},
                 {L"Nobody", kAsItIs, S_OK, 0, -1}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.input);
        // Starting at -1 shows that the level is set to 0 even when the input is refused or the
        // name has no region.
        double level = -1;
        LONG shot = -1;
        EXPECT_RESULT(levels->GetRegionSoundInputLevel(Bstr(expected.name), expected.input, &level, &shot),
                      expected.answer);
        EXPECT_EQ(level, expected.level);
        EXPECT_EQ(shot, expected.shot);
    }
}

}  // namespace
}  // namespace zeltest
