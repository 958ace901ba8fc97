/*
 * Checks which sound formats a board accepts, what clients then see of them, and what happens when
 * a format is replaced while regions hold sound. SetSoundTargetParams succeeds once per board,
 * while SetSoundTargetParamsM can replace the format later, even with values that don't fit
 * together. The tests therefore try refusals before the one accepted call, and play sound after a
 * replacement to see that the shot's size still has a bound.
 */
#include <map>

#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

constexpr auto k16Bit = SoundSampeType_16bit;
constexpr auto kFloat = SoundSampeType_Float;
constexpr auto kUnknownType = static_cast<CSoundSampleType>(2);

CSoundTargetParamsM FormatOf(const Board& board) {
    CSoundTargetParamsM params{};
    Require(board.As<IZelTitleServerSoundTargetLngM>()->GetSoundLngParams(0, &params), "GetSoundLngParams");
    return params;
}

// The layout is fixed at Direct16 whatever the channel count, so callers vary the remaining values
// freely, including a size that disagrees with channels and type.
HRESULT ReplaceFormat(const Board& board, LONG rate, LONG size, LONG channels, CSoundSampleType type, double fps) {
    CSoundTargetParamsM params{1, rate, size, channels, ZelTitleLngSoundFormat_Direct16, type, fps};
    return board.As<IZelTitleServerSoundTargetLngM>()->SetSoundTargetParamsM(&params);
}

// Gives each input as its name, an equals sign and its id, followed by a space. The space after
// the last entry stays, so expected lists must end in one too.
std::wstring ListInputs(const Client& client, const std::wstring& name) {
    const auto settings = client.As<IZelTitleIOSettings>();
    LONG count = 0;
    Require(settings->GetRegionSoundInputsCount(Bstr(name), &count), "GetRegionSoundInputsCount");
    std::wstring list;
    for (LONG index = 0; index < count; ++index) {
        zel::ZelComBSTR input;
        LONG id = 0;
        LONG videoId = 0;
        Require(settings->GetRegionSoundInputInfo(Bstr(name), index, input.Put(), &id, &videoId), "Reading an input");
        list += std::wstring(input.View()) + L"=" + std::to_wstring(id) + L" ";
    }
    return list;
}

TEST(SoundFormat, ChannelCountGivesTheLayoutTheStereoViewAndTheInputs) {
    const std::wstring four = L"Mono1=0 Mono2=1 Mono3=2 Mono4=3 ";
    const std::wstring pairs = L"Stereo1=100 Stereo2=101 ";
    // Ids encode the group: single channels count from 0, pairs from 100, groups of four from 200,
    // and 800 is the whole frame. A group that would equal the whole frame gets no entry of its
    // own: two channels list no 100, and four list no 200.
    const std::map<LONG, std::wstring> inputs{
        {1, L"Mono=800 "},
        {2, L"Mono1=0 Mono2=1 Stereo=800 "},
        {4, four + pairs + L"Quadro=800 "},
        {6, four + L"Mono5=4 Mono6=5 " + pairs + L"Stereo3=102 All Sound As Is=800 "},
        {8, four + L"Mono5=4 Mono6=5 Mono7=6 Mono8=7 " + pairs +
                L"Stereo3=102 Stereo4=103 Quadro1=200 Quadro2=201 All Sound As Is=800 "},
    };
    for (const auto& [channels, list] : inputs) {
        SCOPED_TRACE(channels);
        const SoundScene scene(SlowSound(channels, kFloat));
        scene.region.Name(L"voice");
        EXPECT_EQ(ListInputs(scene.client, L"voice"), list);

        // The codes of the five layouts happen to be their channel counts.
        EXPECT_EQ(static_cast<LONG>(FormatOf(scene.board).m_Format), channels);
        EXPECT_EQ(FormatOf(scene.board).m_SampleSize, 4 * channels);

        CSoundTargetParams view{};
        ASSERT_OK(scene.client.As<IZelTitleSoundTarget>()->GetSoundTargetParams(&view));
        EXPECT_EQ(view.m_Channels, channels == 1 ? 1 : 2);
        EXPECT_EQ(view.m_SampleSize, channels == 1 ? 4 : 8);
        EXPECT_EQ(view.m_SampleRate, kSlowRate);
    }
}

TEST(SoundFormat, IsSetOnceAndARefusalChangesNothing) {
    struct Case {
        const char* what;
        CSoundTargetParams params;
        LONG depth = 4;
        HRESULT result = E_INVALIDARG;
    };
    // Frame sizes must equal channels times sample bytes, so two float channels need 8 and not 4.
    // In the overflow case 0x40000000 * 4 is 2^32, which wraps to 0 in 32 bits and would match the
    // given size of 0. A frame rate of 1e-300 makes 48000 / 1e-300 frames a shot, far more than a
    // LONG holds.
    const Case cases[] = {
        {"unknown type", {1, 48000, 4, 2, kUnknownType, 25}, 4, E_FAIL},
        {"size of another type", {1, 48000, 4, 2, kFloat, 25}},
        {"three channels", {1, 48000, 6, 3, k16Bit, 25}},
        {"channels that overflow the size", {1, 48000, 0, 0x40000000, kFloat, 25}},
        {"no sample rate", {1, 0, 4, 2, k16Bit, 25}},
        {"negative frame rate", {1, 48000, 4, 2, k16Bit, -25}},
        {"frame rate not a number", {1, 48000, 4, 2, k16Bit, kNan}},
        {"shot beyond 32 bits", {1, 48000, 4, 2, k16Bit, 1e-300}},
        {"negative depth", {1, 48000, 4, 2, k16Bit, 25}, -1},
    };
    const Board board;
    const auto target = board.As<IZelTitleServerSoundTarget>();
    // The cases share one board, so a refused call must not use up the single chance to set the
    // format; the rate staying at 44100 shows that nothing was stored. Each case is copied because
    // the call takes a pointer to non-const parameters.
    for (Case test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_RESULT(target->SetSoundTargetParams(&test.params, test.depth), test.result);
        EXPECT_EQ(FormatOf(board).m_SampleRate, 44100);
    }
    CSoundTargetParams good{1, 48000, 4, 2, k16Bit, 25};
    EXPECT_RESULT(target->SetSoundTargetParams(nullptr, 4), E_POINTER);
    EXPECT_OK(target->SetSoundTargetParams(&good, 0));
    EXPECT_RESULT(target->SetSoundTargetParams(&good, 4), E_ACCESSDENIED);
}

TEST(SoundFormat, RefusesMoreThanAThousandLevels) {
    Board board;
    // The board starts with one language, so 249 more make 250. Six channels would need 250 * 6 =
    // 1500 levels and are refused, while four give exactly 1000 and pass.
    for (int language = 1; language < 250; ++language) {
        ASSERT_OK(board.As<IZelTitleServerSoundTargetLng>()->AddLng(Bstr(L"Another")));
    }
    CSoundTargetParams six{1, kSlowRate, 12, 6, k16Bit, 25};
    EXPECT_RESULT(board.As<IZelTitleServerSoundTarget>()->SetSoundTargetParams(&six, 1), E_INVALIDARG);
    board.SetSound(SlowSound(4));
    board.Render();
    EXPECT_EQ(board.Log().sound.size(), 250U);
}

TEST(SoundFormat, LanguagesAreAddedOnlyWhileThereIsNoRegion) {
    Board board;
    const auto languages = board.As<IZelTitleServerSoundTargetLngM>();
    board.SetSound({.moreLanguages = {L"French"}});
    ASSERT_OK(languages->AddLng(Bstr(L"Late")));
    const Client client(board);
    const Region region = client.AddRegion({0, 0, 8, 8}, 1);
    EXPECT_RESULT(languages->AddLng(Bstr(L"Too late")), E_ACCESSDENIED);

    const auto sound = region.As<IZelTitleRegionSoundLng>();
    LONG count = 0;
    ASSERT_OK(sound->GetLngsCount(&count));
    EXPECT_EQ(count, 3);
    zel::ZelComBSTR name;
    for (LONG index = 0; const wchar_t* expected : {L"Common", L"French", L"Late"}) {
        ASSERT_OK(sound->GetLngName(index++, name.Put()));
        EXPECT_EQ(name.View(), expected);
    }
    CSoundTargetParamsM params{};
    EXPECT_RESULT(languages->GetLngName(3, name.Put()), E_INVALIDARG);
    EXPECT_RESULT(languages->GetSoundLngParams(-1, &params), E_INVALIDARG);
    // Index 3 is out of range here as well, so E_POINTER shows that the null pointer is reported
    // first.
    EXPECT_RESULT(languages->SetSoundLngParams(3, nullptr), E_POINTER);
    EXPECT_RESULT(languages->SetSoundLngParams(2, &params), E_NOTIMPL);

    // The language that came after the format has no table.
    board.Render();
    EXPECT_EQ(board.Log().sound.size(), 2U);
}

TEST(SoundFormat, ReplacementIsRefusedWhenNothingCanBeComputedWithIt) {
    SoundScene scene;
    const Track track(scene.region);
    track.Add(Counting(1));
    // Each call spoils one aspect of an otherwise usable mono format. The size of 2002 does match
    // 1001 channels of 16 bits, so the channel count, one above a thousand, is what gets refused.
    EXPECT_RESULT(ReplaceFormat(scene.board, 0, 2, 1, k16Bit, 25), E_INVALIDARG);
    EXPECT_RESULT(ReplaceFormat(scene.board, kSlowRate, 0, 1, k16Bit, 25), E_INVALIDARG);
    EXPECT_RESULT(ReplaceFormat(scene.board, kSlowRate, 2, 0, k16Bit, 25), E_INVALIDARG);
    EXPECT_RESULT(ReplaceFormat(scene.board, kSlowRate, 2002, 1001, k16Bit, 25), E_INVALIDARG);
    EXPECT_RESULT(ReplaceFormat(scene.board, kSlowRate, 2, 1, k16Bit, 0), E_INVALIDARG);
    EXPECT_RESULT(ReplaceFormat(scene.board, kSlowRate, 2, 1, k16Bit, kInfinity), E_INVALIDARG);

    // A record that changes only the speaker layout leaves the sound alone.
    ASSERT_OK(ReplaceFormat(scene.board, kSlowRate, 2, 1, k16Bit, 25));
    EXPECT_EQ(FormatOf(scene.board).m_Format, ZelTitleLngSoundFormat_Direct16);
    EXPECT_EQ(scene.Play(), Counting(1));
}

TEST(SoundFormat, ReplacementOfAnySizeStaysWithinTheBuffers) {
    constexpr LONG kMost = std::numeric_limits<LONG>::max();
    // Room for one shot and three spare frames of the first format, 16-bit stereo with 4 bytes a
    // frame. With 27 frames a shot that is 30 * 4 = 120 bytes.
    constexpr size_t kBlockBytes = (kShotFrames + 3) * 4;
    struct Case {
        LONG rate;
        LONG size;
        LONG channels;
        CSoundSampleType type;
        double fps;
        size_t shotBytes;
    };
    // The last column is the shot's length, limited to the whole frames that fit in kBlockBytes.
    // Frames of 64 bytes fit once in 120, giving 64; frames of 10 bytes fit twelve times, giving
    // 120; one of 4000 doesn't fit at all. Frames of 3 bytes need 3 * 27 = 81, so that shot stays
    // whole even though 3 doesn't match eight float channels.
    const Case cases[] = {
        {kSlowRate, 64, 16, kFloat, 25, 64},
        {kSlowRate, 10, 5, k16Bit, 25, kBlockBytes},
        {kSlowRate, 4000, 1000, kFloat, 25, 0},
        {kSlowRate, 3, 8, kFloat, 25, 3 * kShotFrames},
        {kSlowRate, 4, 2, kUnknownType, 25, 4 * kShotFrames},
        {kMost, 4, 2, k16Bit, 25, kBlockBytes},
        {kMost, kMost, 2, k16Bit, 1e-300, 0},
        {1, 4, 2, k16Bit, 1e300, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(&test - cases);
        SoundScene scene(SlowSound(2));
        const Track track(scene.region, 0, 3);
        track.Add(Repeated({7, 7}, 3 * kShotFrames));
        scene.Play();
        ASSERT_OK(ReplaceFormat(scene.board, test.rate, test.size, test.channels, test.type, test.fps));

        EXPECT_OK(track->AproximateVolume(0, -kMost, 0.5, 1e300, SoundTransitionType_Line));
        track.GoToShot(1);
        // The free space is asked for after the replacement, so the write fills whatever room the
        // track reports under the new format. Some formats may leave none, and then nothing is
        // added.
        if (const ULONG room = track.FreeBytes(); room > 0) {
            track.Add(std::vector<BYTE>(room, 1));
        }
        EXPECT_EQ(scene.Play<BYTE>().size(), test.shotBytes);
        // Puts both the write and the read position at the largest LONG and renders on, so any
        // step past it has to be handled. No result is compared here.
        track.GoToShot(kMost);
        scene.region.SetLocalShot(kMost);
        scene.board.Render(6);
    }
}

TEST(SoundFormat, SoundHeldInAnotherLayoutIsDroppedNotPlayedAsNoise) {
    SoundScene scene(SlowSound(2));
    const Track track(scene.region);
    // Both formats use 4 bytes a frame, so the size can't tell them apart. Two 16-bit samples of
    // -1 are the bits 0xFFFFFFFF, which read as a float are not a number; silence is expected
    // instead.
    track.Add(Repeated({-1, -1}, 2 * kShotFrames));
    ASSERT_OK(ReplaceFormat(scene.board, kSlowRate, 4, 1, kFloat, 25));
    EXPECT_EQ(scene.Play<float>(), Floats(kShotFrames));

    track.GoToShot(1);
    track.Add(Floats(kShotFrames, 0.5F));
    EXPECT_EQ(scene.Play<float>(), Floats(kShotFrames, 0.5F));
}

}  // namespace
}  // namespace zeltest
