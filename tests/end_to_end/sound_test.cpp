/*
 * Sends sound from child processes to a board here and checks that it arrives unchanged and
 * together with its picture. Picture and samples are both computed from the shot number, so either
 * side can work out what a frame must hold without passing data back. The first test runs two
 * languages in lockstep and ends with the child reading the levels of the last shot; the second
 * kills a client that offered more than its ring holds.
 */
#include <algorithm>

#include "framework/guid_text.h"
#include "tests/support/child_process.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr int kShots = 12;
constexpr int kShotFrames = 1920;
constexpr int kChannels = 4;

// Every sample of every shot differs from all the others.
std::vector<float> SamplesOfShot(int shot, int channels) {
    std::vector<float> samples(static_cast<size_t>(kShotFrames) * channels);
    // With 4 channels a shot has 7680 samples, so shot 1 starts at 7681 / 131072. None is zero, so
    // silence cannot pass for sound. Numerators end at 92160 and the divisor is a power of two, so
    // the floats and their halves are exact and can be compared with ==.
    std::ranges::generate(samples, [n = shot * samples.size()]() mutable { return static_cast<float>(++n) / 131072; });
    return samples;
}

Picture PictureOfShot(int shot) {
    return Picture::Solid(8, 8, {static_cast<uint8_t>(shot), 0, 0, 255});
}

void FeedPatiently(const Track& track, std::vector<float> samples) {
    while (!samples.empty()) {
        // Offer returns how many samples it took. The rest is offered again, so this returns only
        // when the whole shot is in the ring, which can depend on the board rendering.
        samples.erase(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(track.Offer(samples, 5)));
    }
}

// Plays whole frames in the first language and stereo at half volume in the second, through rings of two shots.
const CChildRole kSoundPlayer("sound-player", [](CChannel& parent, const Arguments& arguments) {
    const Client client(ToClsid(arguments[0]));
    const Region region = client.AddRegion({0, 0, 8, 8}, 1);
    const Track whole(region, 0, 2);
    const Track stereo(region, 1, 2, Frames::kStereoPairs);
    EXPECT_OK(stereo->SetVolume(1, 0.5));
    parent.Send("on air");
    for (int shot = 0; shot < kShots; ++shot) {
        region.Show(PictureOfShot(shot), {.number = shot});
        FeedPatiently(whole, SamplesOfShot(shot, kChannels));
        FeedPatiently(stereo, SamplesOfShot(shot, 2));
    }

    // Holds the level check back until the board has rendered the last shot.
    EXPECT_EQ(parent.Receive(), "played");
    std::vector<double> levels(2 * kChannels);
    LONG count = 0;
    LONG channels = 0;
    LONG shot = 0;
    ASSERT_OK(client.As<IZelTitlePreview>()->GetSoundLevels(2 * kChannels, &count, &channels, &shot, levels.data()));
    EXPECT_EQ(shot, kShots - 1);
    // Levels lie language after language, kChannels to each: index 3 is the last channel of the
    // first, index 5 the second channel of the second. Samples rise through a shot, so the last
    // one is also its channel's largest.
    EXPECT_EQ(levels[kChannels - 1], SamplesOfShot(shot, kChannels).back());
    EXPECT_EQ(levels[kChannels + 1], SamplesOfShot(shot, 2).back() / 2);
});

TEST(SoundAcrossProcesses, EveryLanguageArrivesSampleForSampleWithItsPicture) {
    Board board;
    board.SetSound({.channels = kChannels, .type = SoundSampeType_Float, .moreLanguages = {L"French"}});
    board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
    board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, 60000);
    CChildProcess player(kSoundPlayer, {zel::GuidToString(board.Publish())});
    ASSERT_EQ(player.Channel().Receive(), "on air");

    for (int shot = 0; shot < kShots; ++shot) {
        SCOPED_TRACE(shot);
        const std::vector<float> pairs = SamplesOfShot(shot, 2);
        std::vector<float> widened;
        for (size_t i = 0; i < pairs.size(); i += 2) {
            // Expected form of a stereo pair on a four-channel board: a pair (0.25, 0.5) becomes
            // (0.125, 0.25, 0, 0) at half volume.
            widened.insert(widened.end(), {pairs[i] / 2, pairs[i + 1] / 2, 0, 0});
        }
        // Cleared before each frame so that the samples read below belong to this shot alone.
        board.Log() = {};
        ASSERT_TRUE(Matches(board.Render().Crop({0, 0, 8, 8}), PictureOfShot(shot)));
        ASSERT_EQ(board.Log().Samples<float>(0), SamplesOfShot(shot, kChannels));
        ASSERT_EQ(board.Log().Samples<float>(1), widened);
    }
    player.Channel().Send("played");
    EXPECT_EQ(player.Wait(), 0U);
}

// Offers two shots to a ring of one, and would wait an hour for the room.
const CChildRole kBlockedPlayer("blocked-sound-player", [](CChannel& parent, const Arguments& arguments) {
    const Client client(ToClsid(arguments[0]));
    const Region region = client.AddRegion({0, 0, 8, 8}, 1);
    region.Show(PictureOfShot(0));
    const Track track(region, 0, 1);
    parent.Send("on air");
    // Comes after the message because it can block: these are 3840 mono samples, and the ring has
    // room for 1920.
    track.Offer(std::vector<int16_t>(size_t{2} * kShotFrames, 1000), 3'600'000);
});

TEST(SoundAcrossProcesses, AClientThatWaitsForRoomHoldsUpNeitherAFrameNorItsOwnCleanUp) {
    Board board;
    board.SetSound({.channels = 1});
    board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
    board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, 60000);
    CChildProcess player(kBlockedPlayer, {zel::GuidToString(board.Publish())});
    ASSERT_EQ(player.Channel().Receive(), "on air");

    board.Render();
    EXPECT_EQ(board.Log().Samples<int16_t>(), std::vector<int16_t>(kShotFrames, 1000));

    player.Kill();
    EXPECT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
}

}  // namespace
}  // namespace zeltest
