/*
 * Checks the peak levels reported for the target, for a region, for a region name and for a single
 * input. Levels are fractions of full scale, listed channel by channel and, where several
 * languages are covered, language after language. Sound is added to tracks, shots are rendered,
 * and the levels then describe the newest shot. Sample values are mostly powers of two, which lets
 * peaks be compared exactly.
 */
#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

using Peaks = std::vector<double>;

struct Levels {
    Peaks peaks = Peaks(64, -1);
    LONG channels = 0;
    LONG shot = 0;
};

// The request takes the five arguments that all level requests share.
template <class Request>
Levels ReadLevels(LONG most, const Request& request) {
    Levels levels;
    LONG count = -1;
    Require(request(most, &count, &levels.channels, &levels.shot, levels.peaks.data()), "Reading levels");
    // Peaks can't be negative, so the -1 that fills the list marks places not written to. The
    // check sees the first place after the reported count. A count left at -1 or one of 64 and
    // more makes at() throw instead of reading outside the list.
    EXPECT_EQ(levels.peaks.at(count), -1) << "A level was written beyond the count";
    levels.peaks.resize(count);
    return levels;
}

// Of a client's target or of a region.
template <class Source>
Levels LevelsOf(const Source& source, LONG most = 32) {
    const auto preview = source.template As<IZelTitlePreview>();
    return ReadLevels(most, [&](auto... arguments) { return preview->GetSoundLevels(arguments...); });
}

Levels LevelsOfName(const Client& client, const std::wstring& name, LONG most = 32) {
    const auto names = client.As<IZelTitleNamedRegions>();
    return ReadLevels(most, [&](auto... arguments) { return names->GetSoundRegionLevels(Bstr(name), arguments...); });
}

template <class Sample>
void CheckPeakAtEveryPosition(LONG channels, CSoundSampleType type, double fullScale) {
    SoundScene scene(SlowSound(channels, type));
    const Track track(scene.region);
    for (int position = 0; position < kShotFrames * channels; ++position) {
        // All samples rest at 1/8 of full scale and one stands at 1/2, with a sign that depends on
        // its position. For 16 bits that is 4096 against 16384 or -16384. The scene is kept from
        // one position to the next, so with several channels a peak left over from the previous
        // shot would show on the wrong one.
        std::vector<Sample> samples(kShotFrames * channels, static_cast<Sample>(fullScale / 8));
        samples[position] = static_cast<Sample>(position % 3 == 0 ? fullScale / 2 : -fullScale / 2);
        track.Add(samples);
        scene.Play();

        Peaks expected(channels, 0.125);
        expected[position % channels] = 0.5;
        ASSERT_EQ(LevelsOf(scene.client).peaks, expected) << position;
        ASSERT_EQ(LevelsOf(scene.region).peaks, expected) << position;
    }
}

TEST(SoundLevels, APeakAnywhereInTheShotShowsOnItsChannelAlone) {
    for (const LONG channels : {1, 2, 4, 6, 8}) {
        SCOPED_TRACE(channels);
        CheckPeakAtEveryPosition<int16_t>(channels, SoundSampeType_16bit, 32768);
        CheckPeakAtEveryPosition<float>(channels, SoundSampeType_Float, 1);
    }
}

TEST(SoundLevels, TheTargetMeasuresItsOutputAndTheRegionItsInputOfTheNewestShot) {
    SoundScene scene(SlowSound(2, SoundSampeType_16bit, 2));
    scene.region.Name(L"voice");
    scene.RenderFirstFrame();
    const Track first(scene.region, 0);
    const Track second(scene.region, 1);
    first.Add(Joined({Repeated({30000, 30000}), Repeated({-32768, 4096})}));
    second.Add(Joined({Repeated({30000, 30000}), Repeated({8192, 16384})}));
    ASSERT_OK(second->SetVolume(1, 0.5));
    scene.Play(2);

    const Levels output = LevelsOf(scene.client);
    // The output has passed volume and limits: -32768 leaves as -32767, and 8192 and 16384 at half
    // volume become 0.125 and 0.25. The region reports its first language before any volume, hence
    // a full 1, while the name covers both languages. The 30000 of the first shot must no longer
    // show.
    EXPECT_EQ(output.peaks, (Peaks{32767.0 / 32768, 0.125, 0.125, 0.25}));
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.shot, 2);
    EXPECT_EQ(LevelsOf(scene.region).peaks, (Peaks{1, 0.125}));
    EXPECT_EQ(LevelsOf(scene.region).shot, 2);
    EXPECT_EQ(LevelsOfName(scene.client, L"voice").peaks, (Peaks{1, 0.125, 0.25, 0.5}));

    for (const auto& [most, count] : {std::pair{1, 1U}, {0, 0U}, {-5, 0U}}) {
        SCOPED_TRACE(most);
        EXPECT_EQ(LevelsOf(scene.client, most).peaks.size(), count);
        EXPECT_EQ(LevelsOf(scene.region, most).peaks.size(), count);
        EXPECT_EQ(LevelsOfName(scene.client, L"voice", most).peaks.size(), count);
    }

    scene.Play();
    EXPECT_EQ(LevelsOf(scene.client).peaks, Peaks(4));
    EXPECT_EQ(LevelsOf(scene.region).peaks, Peaks(2));
}

TEST(SoundLevels, AreSeenThroughAnInputAndClearedByDeactivation) {
    SoundScene scene(SlowSound(4, SoundSampeType_Float, 2));
    scene.region.Name(L"voice");
    ASSERT_OK(scene.client.As<IZelTitleIOSettings>()->SetRegionSoundInput(Bstr(L"voice"), 101, 0));
    Track(scene.region, 0).Add(Repeated<float>({0.125, 0.25, 0.5, 1.5}));
    Track(scene.region, 1).Add(Repeated<float>({0.75, 0, 0, 0}));
    scene.Play();
    // Input 101 picks the third and fourth channels, 0.5 and 1.5, and repeats them across the four
    // of the target. The second path of the name keeps its own input and so shows the frame
    // unchanged, with the limit of 5 ending the list after the second language's first channel.
    EXPECT_EQ(LevelsOf(scene.region).peaks, (Peaks{0.5, 1.5, 0.5, 1.5}));
    EXPECT_EQ(LevelsOfName(scene.client, L"RAux voice", 5).peaks, (Peaks{0.125, 0.25, 0.5, 1.5, 0.75}));

    const auto inputs = scene.client.As<IZelTitleIOLevels>();
    // An input's level is the highest over its channels in both languages: input 100 gives 0.75
    // from the second language, although the first reaches just 0.25 there.
    for (const auto& [input, expected] : {std::pair{1, 0.25}, {100, 0.75}, {800, 1.5}}) {
        double level = 0;
        LONG shot = 0;
        ASSERT_OK(inputs->GetRegionSoundInputLevel(Bstr(L"voice"), input, &level, &shot));
        EXPECT_EQ(level, expected) << input;
    }

    // A shot rendered after Activate(false) leaves the old levels in place; it's Deactivate that
    // brings them to zero.
    scene.region.Activate(false);
    scene.Play();
    EXPECT_EQ(LevelsOf(scene.region).peaks, (Peaks{0.5, 1.5, 0.5, 1.5}));
    scene.region.Deactivate();
    EXPECT_EQ(LevelsOf(scene.region).peaks, Peaks(4));
}

}  // namespace
}  // namespace zeltest
