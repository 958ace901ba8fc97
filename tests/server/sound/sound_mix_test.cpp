/*
 * Compares rendered samples with sums worked out by hand or by a plain loop, for volumes, limits,
 * channel inputs, the two paths of a region name and capture callbacks. Sound goes into a region's
 * track, each Play renders it, and the result is checked sample by sample. A track holds several
 * shots, so some tests add sound once and change settings between shots. The capture class
 * receives a region's sound during rendering and hands a copy to a listener, which may call back
 * into the scene.
 */
#include <functional>
#include <random>

#include "framework/com_object.h"
#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

// Two regions of noise at volumes that single precision holds exactly.
template <class Sample>
void CheckSumOfTwoRegions(LONG channels, CSoundSampleType type, double unit) {
    SoundScene scene(SlowSound(channels, type));
    // Seeding with the channel count makes every run use the same noise.
    std::mt19937 random(channels);
    std::vector<Sample> expected(kShotFrames * channels);
    std::vector<Track> tracks;
    for (const double volume : {0.75, 1.5}) {
        std::vector<Sample> noise;
        // The running sum is cut to the sample type after each region, so for 16 bits the order
        // counts: -3 at 0.75 gives -2, and adding 1 at 1.5 gives 0, while the reverse order ends
        // at -1. The largest sum is 10000 * 2.25 = 22500 units, which stays clear of the 16-bit
        // limits.
        for (Sample& sum : expected) {
            noise.push_back(static_cast<Sample>((static_cast<int>(random() % 20001) - 10000) * unit));
            sum = static_cast<Sample>(sum + noise.back() * volume);
        }
        tracks.emplace_back(scene.AddRegion()).Add(noise);
        ASSERT_OK(tracks.back()->SetVolume(0, volume));
    }
    EXPECT_EQ(scene.Play<Sample>(), expected);
}

TEST(SoundMix, AddsRegionsAtTheirVolumesInEveryFormat) {
    for (const LONG channels : {1, 2, 4, 6, 8}) {
        SCOPED_TRACE(channels);
        CheckSumOfTwoRegions<int16_t>(channels, SoundSampeType_16bit, 1);
        CheckSumOfTwoRegions<float>(channels, SoundSampeType_Float, 1.0 / 8192);
    }
}

TEST(SoundMix, SixteenBitSumsSaturate) {
    SoundScene scene(SlowSound(6));
    const Track first(scene.region);
    const Track second(scene.AddRegion());
    first.Add(Repeated({30000, -30000, -32768, 32767, 30000, -30000}));
    second.Add(Repeated({30000, -30000, 0, -1, 30000, -30000}));
    // The range is symmetric: sums of -60000 end at -32767, and even a lone -32768 comes out as
    // -32767. The sum 32767 - 1 lies inside the range and stays exact.
    EXPECT_EQ(scene.Play(), Repeated({32767, -32767, -32767, 32766, 32767, -32767}));

    ASSERT_OK(first->SetVolume(0, 10));
    // These values stand on either side of the limit: 3276 * 10 = 32760 still fits, while 3277 *
    // 10 = 32770 is cut to 32767.
    first.Add(Repeated({20000, -20000, 3276, -3276, 3277, -3277}));
    EXPECT_EQ(scene.Play(), Repeated({32767, -32767, 32760, -32760, 32767, -32767}));
}

TEST(SoundMix, FloatsAreCleanedOnTheWayInButTheirSumHasNoLimit) {
    SoundScene scene(SlowSound(6, SoundSampeType_Float));
    const Track first(scene.region);
    const Track second(scene.AddRegion());
    using Limits = std::numeric_limits<float>;
    // Each sample is limited to 2 either way before mixing, so 5 and 2 add up to 4 and not 7.
    // Infinities and values that aren't numbers count as 0, leaving the other region's 0.25. The
    // sum of 3 from two samples of 1.5 shows that the output isn't limited the same way.
    first.Add(Repeated<float>({5, -3.5, Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), 1.5}));
    second.Add(Repeated<float>({2, -2, 0.25, 0.25, 0.25, 1.5}));
    EXPECT_EQ(scene.Play<float>(), Repeated<float>({4, -4, 0.25, 0.25, 0.25, 3}));
}

template <class Sample>
void CheckWidening(LONG channels, CSoundSampleType type, Sample unit) {
    SoundScene scene(SlowSound(channels, type));
    const Track track(scene.region, 0, 2, Frames::kStereoPairs);
    EXPECT_EQ(track.FreeBytes(), 2 * kShotFrames * 2 * sizeof(Sample));

    // The second write is cut short, and the third runs over the ring's end.
    constexpr int kGap = 5;
    std::vector<Sample> expected(4 * kShotFrames * channels);
    track.AddSilence(kGap * 2 * sizeof(Sample));

    int frame = kGap;
    // The ring holds two shots, 54 frames. The gap and 40 frames fill 45, and rendering one shot
    // of 27 leaves 18, so just 36 of the next 100 are taken. After another shot 27 places are
    // free, and 27 of the last 30 go in. The frame count thus ends at 5 + 40 + 36 + 27 = 108,
    // which is four shots.
    for (const int length : {40, 100, 30}) {
        std::vector<Sample> pairs;
        for (int i = frame; i < frame + length; ++i) {
            pairs.insert(pairs.end(), {static_cast<Sample>(i * unit), static_cast<Sample>(-i * unit)});
        }
        const size_t taken = track.Offer(pairs) / 2;
        for (size_t i = 0; i < taken; ++i, ++frame) {
            // Only the first two channels of each frame are filled; the others keep the zero they
            // started with.
            std::copy_n(&pairs[2 * i], 2, &expected.at(frame * channels));
        }
        scene.board.Render();
    }
    scene.board.Render();
    EXPECT_EQ(frame, 4 * kShotFrames);
    EXPECT_EQ(scene.board.Log().Samples<Sample>(), expected);
}

TEST(SoundMix, StereoPairsGoToTheFirstTwoChannelsOfAWiderTarget) {
    for (const LONG channels : {2, 4, 6, 8}) {
        SCOPED_TRACE(channels);
        CheckWidening<int16_t>(channels, SoundSampeType_16bit, 1);
        CheckWidening<float>(channels, SoundSampeType_Float, 1.0F / 128);
    }
}

TEST(SoundMix, AnInputRepeatsItsChannelsAcrossTheTarget) {
    // The samples are numbered by channel from 1, so the expected frame shows which channels an
    // input reads: 101 takes the third and fourth, and 201 the fifth to eighth.
    const std::pair<LONG, Words> cases[] = {
        {0, {1, 1, 1, 1, 1, 1, 1, 1}},   {7, {8, 8, 8, 8, 8, 8, 8, 8}},   {101, {3, 4, 3, 4, 3, 4, 3, 4}},
        {103, {7, 8, 7, 8, 7, 8, 7, 8}}, {201, {5, 6, 7, 8, 5, 6, 7, 8}}, {800, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    SoundScene scene(SlowSound(8));
    scene.region.Name(L"voice");
    const Track track(scene.region);
    for (const auto& [input, frame] : cases) {
        SCOPED_TRACE(input);
        ASSERT_OK(scene.client.As<IZelTitleIOSettings>()->SetRegionSoundInput(Bstr(L"voice"), input, 0));
        track.Add(Repeated({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(scene.Play(), Repeated(frame));
    }
}

TEST(SoundMix, AnInputBeyondTheTargetsChannelsIsSilent) {
    SoundScene scene(SlowSound(8));
    scene.region.Name(L"voice");
    // The list of inputs stays that of eight channels.
    CSoundTargetParamsM six{1, kSlowRate, 12, 6, ZelTitleLngSoundFormat_5_1, SoundSampeType_16bit, 25};
    ASSERT_OK(scene.board.As<IZelTitleServerSoundTargetLngM>()->SetSoundTargetParamsM(&six));
    const Track track(scene.region);
    // Input 200 is silent as well, although its four channels exist among the six. Input 5, the
    // last real channel, comes at the end and shows that the region can still be heard after all
    // the silent cases.
    for (const LONG input : {6, 103, 200, 201, 5}) {
        SCOPED_TRACE(input);
        ASSERT_OK(scene.client.As<IZelTitleIOSettings>()->SetRegionSoundInput(Bstr(L"voice"), input, 0));
        track.Add(Repeated({1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(scene.Play(), Words(6 * kShotFrames, input == 5 ? 6 : 0));
    }
}

TEST(SoundMix, EachPathHasItsOwnMuteVolumeAndInputUnderTheNamesVolume) {
    SoundScene scene(SlowSound(2));
    scene.region.Name(L"voice");
    const auto names = scene.client.As<IZelTitleNamedRegions4>();
    const Track track(scene.region);
    // Four shots are added at once, and each Play uses up one while the settings change in
    // between.
    track.Add(Repeated({1000, 40}, 4 * kShotFrames));

    ASSERT_OK(names->SetVolume(Bstr(L"voice"), 2));
    ASSERT_OK(names->SetVolume(Bstr(L"RAux voice"), 0.25));
    ASSERT_OK(scene.client.As<IZelTitleIOSettings>()->SetRegionSoundInput(Bstr(L"RAux voice"), 1, 0));
    // The second path is still muted, so the first alone gives 1000 * 2 and 40 * 2. Once unmuted,
    // it adds the second channel at a quarter, 10, to both sides. The secondary volume halves the
    // sum of both paths, giving 1005 and 45. Muting the track then removes the first path alone
    // and leaves 10 * 0.5 = 5.
    EXPECT_EQ(scene.Play(), Repeated({2000, 80}));
    ASSERT_OK(names->SetMute(Bstr(L"RAux voice"), 0));
    EXPECT_EQ(scene.Play(), Repeated({2010, 90}));
    ASSERT_OK(names->SetSecondaryVolume(Bstr(L"voice"), 0.5));
    EXPECT_EQ(scene.Play(), Repeated({1005, 45}));
    ASSERT_OK(track->SetMute(0, 1));
    EXPECT_EQ(scene.Play(), Repeated({5, 5}));
}

TEST(SoundMix, OnlyTheSourceOfANameIsHeardWhileTheOtherKeepsInStep) {
    SoundScene scene;
    const Region spare = scene.AddRegion();
    scene.region.Name(L"feed#1");
    spare.Name(L"feed#2");
    Track(scene.region).Add(Counting(100, 2 * kShotFrames));
    Track(spare).Add(Counting(200, 2 * kShotFrames));
    EXPECT_EQ(scene.Play(), Counting(100));
    scene.region.Deactivate();
    // The spare region has used up its first shot without being heard, so it continues with its
    // second one. Had it waited, this would be Counting(200).
    EXPECT_EQ(scene.Play(), Counting(200 + kShotFrames));
}

// Captures every frame and looks at its sound alone.
class CSoundCapture : public zel::ZelComObjectRoot<CSoundCapture, &zel::CLINFO_NULL>,
                      public IZelTitleRegionCaptureCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegionCaptureCallback>;
    using Listener = std::function<void(LONG language, const Words& samples)>;

    // The local pointer is gone when this returns, so the target's own reference has to keep the
    // object alive. The listener lives on with it, and whatever it captured by reference must
    // still exist whenever a shot is captured.
    static void Attach(const Board& board, const std::wstring& name, const Listener& listener) {
        zel::ObjectPtr<CSoundCapture> capture;
        Require(zel::CreateObject(capture, listener), "CreateObject");
        const auto target = board.As<IZelTitleServerSetCaptureCallback>();
        Require(target->SetCaptureCallback(Bstr(name), capture->GetControllingUnknown()), "SetCaptureCallback");
    }

    explicit CSoundCapture(Listener listener) : m_Listener(std::move(listener)) {}

    // Expects one shot of 16-bit mono, so the class suits scenes in that format alone.
    STDMETHODIMP BeginShot(LONG soundBytes, LONG, LONGLONG) override {
        EXPECT_EQ(soundBytes, 2 * kShotFrames);
        return S_OK;
    }
    // The samples are copied, which lets a listener keep them after the call. The size comes in
    // bytes, two to a sample.
    STDMETHODIMP AddSound(LONG language, BYTE* buffer, LONG cb) override {
        const auto* samples = reinterpret_cast<const int16_t*>(buffer);
        m_Listener(language, Words(samples, samples + cb / 2));
        return S_OK;
    }
    STDMETHODIMP PutShot(BYTE*, BYTE*, LONG, CTitleShotDataType) override { return S_OK; }
    STDMETHODIMP AddCustomData(BSTR, BSTR, CCustomDataRecord*) override { return S_OK; }
    STDMETHODIMP SetSignalState(BSTR, CZelTitleRegionSignalQuality, ULONGLONG, double) override { return S_OK; }
    STDMETHODIMP AddCustomDataType(BSTR, BSTR) override { return S_OK; }

private:
    Listener m_Listener;
};

TEST(SoundMix, ACaptureGetsWholeShotsBeforeAnyVolume) {
    SoundScene scene(SlowSound(1, SoundSampeType_16bit, 2));
    scene.region.Name(L"voice");
    std::vector<std::pair<LONG, Words>> captured;
    CSoundCapture::Attach(scene.board, L"voice",
                          [&](LONG language, const Words& samples) { captured.emplace_back(language, samples); });
    const Track track(scene.region, 1);
    ASSERT_OK(track->SetVolume(1, 0));
    track.Add(Counting(1, kShotFrames + 2));
    scene.board.RenderFrames(3);

    // Of the 29 samples added, 27 fill the first shot, and the remaining two are padded with
    // silence to a whole one. The third frame has no sound left and brings no call. The volume of
    // 0 silences the output but not the capture.
    const decltype(captured) expected{{1, Counting(1)}, {1, Joined({{28, 29}, Silence(kShotFrames - 2)})}};
    EXPECT_EQ(captured, expected);
    EXPECT_EQ(scene.board.Log().Samples<int16_t>(1), Silence(3 * kShotFrames));
}

TEST(SoundMix, ACaptureMayChangeOrReleaseTheRegionInTheMiddleOfTheMix) {
    SoundScene scene(SlowSound(1, SoundSampeType_16bit, 2));
    scene.region.Name(L"voice");
    std::optional<Track> track(scene.region);
    std::function<void()> reenter;
    CSoundCapture::Attach(scene.board, L"voice", [&](LONG, const Words&) { reenter(); });

    track->Add(Counting(1, 3 * kShotFrames));
    // Has to be set before the first shot is rendered, since calling an empty std::function
    // throws. It rewrites shot 0 while that shot is being mixed, and the output must still be the
    // sound that was there before.
    reenter = [&] {
        track->GoToShot(0);
        track->Add(Counting(500));
        scene.region.SetLocalShot(0);
    };
    EXPECT_EQ(scene.Play(), Counting(1));

    // Drops the track and the region from inside the callback, while the mix is still using them.
    // What that shot plays isn't compared; the empty track shows that the callback ran, and the
    // next shot must be silent with no region left.
    reenter = [&] {
        track.reset();
        scene.region.Release();
        // A new connection makes the target reclaim what has been released.
        const Client newcomer(scene.board);
    };
    scene.Play();
    EXPECT_FALSE(track);
    EXPECT_EQ(scene.Play(), Silence());
    EXPECT_EQ(scene.board.RegionCount(), 0);
}

}  // namespace
}  // namespace zeltest
