/*
 * Feeds numbered samples into a region's sound ring and compares them with what the rendered
 * frames deliver, so that a lost, repeated or moved sample shows up as a wrong number. Track
 * writes at a position of its own, while the scene's Play renders shots and reads the board's log;
 * the two sides meet in the ring, whose depth is given in shots. The longer tests keep a model of
 * the stream beside the real one and must advance both in step. Expected values rest on the length
 * of a shot, which is 27 sample frames with SlowSound and 1920 at 48000 Hz and 25 shots a second.
 */
#include <map>
#include <random>

#include "tests/server/sound/sound_scene.h"

namespace zeltest {
namespace {

// A stereo frame of two positive samples, which together count thirty bits.
uint32_t CountedFrame(uint32_t number) {
    // The low half takes bits 0 to 14 and the high half bits 15 to 29, so 0x7FFF gives the halves
    // 0x7FFF and 0, and 0x8000 gives 0 and 1. Numbers must stay below 2^30 to keep both samples
    // positive; an hour at 48000 Hz needs about 172.8 million.
    return (number & 0x7FFFU) | (number >> 15U << 16U);
}

TEST(SoundStream, AnHourOfCountingArrivesWithNoSampleLostRepeatedOrMoved) {
    constexpr int64_t kShotsInAnHour = 107892;
    SoundScene scene(SoundFormat{}, {.frameRate = 29.97});
    const Track track(scene.region, 0, 4);
    std::mt19937 random(1);
    std::vector<uint32_t> piece;
    uint32_t written = 0;
    uint32_t heard = 0;

    // The first frame covers one shot and later ones one to three, which a ring of four shots can
    // hold. The step adds the old count to shot before it draws the next one.
    for (int64_t shot = 0, shots = 1; shot < kShotsInAnHour; shot += shots, shots = 1 + random() % 3) {
        // Total sample frames after these shots, rounded to nearest: one shot is 48000 * 100 /
        // 2997 = 1601.6, so the totals run 1602, 3203, 4805. Working from the total keeps rounding
        // errors from adding up, and the product needs 64 bits, as it passes 10^12 by the end.
        const auto due = static_cast<uint32_t>(((shot + shots) * 48000 * 200 + 2997) / (2 * 2997));
        while (written < due) {
            piece.resize(1 + random() % 5000);
            // Numbering restarts at written, so the tail that a full ring did not take last time
            // is made again here.
            std::ranges::generate(piece, [number = written]() mutable { return CountedFrame(number++); });
            const size_t taken = track.Offer(piece);
            ASSERT_GT(taken, 0U) << "The ring is full at shot " << shot;
            written += taken;
        }
        const std::vector<uint32_t> frames = scene.Play<uint32_t>(static_cast<LONG>(shots));
        // The check stops at the first mismatch with heard already advanced, hence the minus one
        // in the message.
        ASSERT_TRUE(std::ranges::all_of(frames, [&](uint32_t frame) { return frame == CountedFrame(heard++); }))
            << "Sample frame " << heard - 1 << " is wrong";
        // The check above also passes for a frame that is too short or empty, so the count is
        // compared as well.
        ASSERT_EQ(heard, due) << "after shot " << shot;
    }
}

TEST(SoundStream, OneWriteOfManyMegabytesFillsTheRingWithoutASeam) {
    constexpr LONG kRingShots = 500;
    SoundScene scene(SoundFormat{});
    std::vector<uint32_t> frames(size_t{kRingShots + 1} * 1920);
    std::ranges::generate(frames, [number = 0U]() mutable { return CountedFrame(number++); });
    // One shot more than the ring holds is offered, and just that shot is turned away: 960000 of
    // 961920 sample frames go in. The Track is a temporary, so the sound has to outlive it in the
    // region.
    ASSERT_EQ(Track(scene.region, 0, kRingShots).Offer(frames), kRingShots * 1920U);
    scene.board.RenderFrames(kRingShots);
    frames.resize(size_t{kRingShots} * 1920);
    EXPECT_TRUE(scene.board.Log().Samples<uint32_t>() == frames);
}

// Random steps run against a model. The map holds the samples still in the ring by their place on
// the timeline, position is where the next write goes, and shot is the next one to play. Of the
// ten action values, 0 to 4 write, 5 leaves a gap, 6 jumps and 7 to 9 play.
TEST(SoundStream, AnyOrderOfWritesGapsAndJumpsPlaysAsOnATimeline) {
    constexpr int kRingFrames = 3 * kShotFrames;
    SoundScene scene;
    const Track track(scene.region, 0, 3);
    std::mt19937 random(2);
    const auto upTo = [&](int most) { return static_cast<int>(random() % (most + 1)); };

    std::map<int, int16_t> held;
    int position = 0;
    int shot = 0;
    for (int step = 0; step < 4000; ++step) {
        const int action = upTo(9);
        if (action < 5) {
            const Words piece = Counting(1 + step, 1 + upTo(40));
            const size_t taken = track.Offer(piece);
            // Gaps take no room, but samples written behind the playing shot do until the next
            // frame drops them. The map's size is therefore the fill of the ring, which holds 81
            // sample frames.
            ASSERT_EQ(taken, std::min(piece.size(), kRingFrames - held.size())) << step;
            std::for_each_n(piece.begin(), taken, [&](int16_t sample) { held[position++] = sample; });
        } else if (action == 5) {
            const int gap = upTo(12);
            // The size is in bytes, two for each 16-bit mono sample.
            track.AddSilence(2 * gap);
            position += gap;
        } else if (action == 6) {
            const int target = std::max(0, shot - 1 + upTo(3));
            track.GoToShot(target);
            position = target * kShotFrames;
            // A jump discards what was written at or after its target, so no key in the map is
            // ever at or past position when a write begins.
            held.erase(held.lower_bound(position), held.end());
        } else {
            Words expected;
            for (int frame = shot * kShotFrames; frame < (shot + 1) * kShotFrames; ++frame) {
                // Looking up a missing frame inserts a zero, which is the silence expected there.
                // The erase below removes these entries again, or they would count as room taken.
                expected.push_back(held[frame]);
            }
            held.erase(held.begin(), held.lower_bound(++shot * kShotFrames));
            ASSERT_EQ(scene.Play(), expected) << step;
        }
    }
}

TEST(SoundStream, SoundPlacedByShotMayBeginOneFrameBeforeThatShot) {
    SoundScene scene({.channels = 1}, {.frameRate = 29.97});
    const Track track(scene.region);
    track.GoToShot(1);
    track.Add(Counting(1, 3));
    // Shot 1 starts at 1601.6 sample frames. Placing rounds this down to 1601, while the first
    // frame runs to 1602, so the first sample ends that frame and the other two open the next one
    // of 1601.
    EXPECT_EQ(scene.Play(), Joined({Silence(1601), {1}}));
    EXPECT_EQ(scene.Play(), Joined({{2, 3}, Silence(1599)}));
}

TEST(SoundStream, StandsStillWithItsRegionAndFollowsItsLocalShot) {
    SoundScene scene;
    const Track track(scene.region);
    track.Add(Counting(0, 6 * kShotFrames));
    // Each sample equals its position, so Counting(n * kShotFrames) stands for local shot n.
    EXPECT_EQ(scene.Play(), Counting(0));

    scene.region.Activate(false);
    EXPECT_EQ(scene.Play(), Silence());
    scene.region.Deactivate();
    EXPECT_EQ(scene.Play(), Silence());
    scene.region.Activate();
    EXPECT_EQ(scene.Play(), Counting(kShotFrames));

    scene.region.SetLocalShot(4);
    EXPECT_EQ(scene.Play(), Counting(4 * kShotFrames));
    // What has been played is gone, but what lies ahead keeps its place.
    scene.region.SetLocalShot(4);
    EXPECT_EQ(scene.Play(2), Joined({Silence(), Counting(5 * kShotFrames)}));
}

TEST(SoundStream, ShotsBeyondTheDepthAreDroppedOnEveryOutput) {
    for (const Output output : {Output::kComposed, Output::kRegionList}) {
        SoundScene scene({.sampleRate = kSlowRate, .channels = 1, .depth = 25});
        scene.board.Prefer(output);
        scene.RenderFirstFrame();
        Track(scene.region, 0, 13).Add(Counting(0, 13 * kShotFrames));
        // Of the twelve shots that elapse, the last ten are delivered: samples 54 to 323. Shots 0
        // and 1 are lost.
        EXPECT_EQ(scene.Play(12), Counting(2 * kShotFrames, 10 * kShotFrames));
        EXPECT_EQ(scene.board.Log().soundShots, std::vector<LONG>{10});
        // A frame of no shots must send no sound, so the log still has its one entry and shot 12
        // is left for the next frame.
        scene.board.Render(0);
        EXPECT_EQ(scene.board.Log().soundShots.size(), 1U);
        EXPECT_EQ(scene.Play(), Counting(12 * kShotFrames));
    }
}

TEST(SoundStream, LanguagesStayApartAndAPlainBoardGetsTheFirst) {
    SoundScene scene(SlowSound(1, SoundSampeType_16bit, 3));
    Track(scene.region, 0).Add(Counting(100, 2 * kShotFrames));
    Track(scene.region, 2).Add(Counting(300, 2 * kShotFrames));
    scene.board.Offer(Helper::kSound);
    EXPECT_EQ(scene.Play(), Counting(100));
    // Nobody opened a ring for language 1, yet it is delivered, as silence.
    EXPECT_EQ(scene.board.Log().Samples<int16_t>(1), Silence());
    EXPECT_EQ(scene.board.Log().Samples<int16_t>(2), Counting(300));

    scene.board.Withhold(Helper::kSoundLanguages);
    EXPECT_EQ(scene.Play(), Counting(100 + kShotFrames));
    EXPECT_EQ(scene.board.Log().sound.size(), 1U);
}

TEST(SoundStream, RequestsOutOfOrderOrRangeAreRefused) {
    SoundScene scene({.channels = 8, .type = SoundSampeType_Float});
    const auto sound = scene.region.As<IZelTitleRegionSound>();
    BYTE bytes[16]{};
    ULONG count = 0;
    EXPECT_RESULT(sound->AddSound(8, bytes, &count, 0), E_ACCESSDENIED);
    EXPECT_RESULT(sound->AddSilence(8), E_ACCESSDENIED);
    EXPECT_RESULT(sound->SetSoundShot(0), E_ACCESSDENIED);
    // Until a ring exists these requests are denied. The order of the test matters, because after
    // the creation below the same calls are judged by their arguments.
    EXPECT_RESULT(sound->GetSoundFreeSpace(&count), E_ACCESSDENIED);

    // A shot takes 61440 bytes, so 69906 of them would wrap to a ring of less than one.
    for (const LONG shots : {0L, -1L, 69906L, std::numeric_limits<LONG>::max()}) {
        EXPECT_RESULT(sound->CreateSoundFifo(shots), E_INVALIDARG) << shots;
    }
    EXPECT_RESULT(scene.region.As<IZelTitleRegionSoundLng>()->CreateSoundFifo(1, 2), E_INVALIDARG);
    ASSERT_OK(sound->CreateSoundFifo(2));
    EXPECT_RESULT(sound->CreateSoundFifo(2), E_ACCESSDENIED);

    EXPECT_RESULT(sound->SetSoundShot(-1), E_INVALIDARG);
    // Sizes must be whole sample frames, which are 8 bytes here, so 12 and 4 are both refused.
    EXPECT_RESULT(sound->AddSound(12, bytes, &count, 0), E_INVALIDARG);
    EXPECT_RESULT(sound->AddSound(8, nullptr, &count, 0), E_POINTER);
    EXPECT_RESULT(sound->AddSilence(4), E_INVALIDARG);
    // Widened fourfold, this count would wrap to one sample frame.
    EXPECT_RESULT(sound->AddSound(0x40000008, bytes, &count, 0), E_INVALIDARG);
    EXPECT_RESULT(sound->AddSilence(0x40000008), E_INVALIDARG);
    ASSERT_OK(sound->GetSoundFreeSpace(&count));
    // The ring is still empty after the refusals: 2 shots of 1920 sample frames of 8 bytes.
    EXPECT_EQ(count, 2U * 1920 * 8);
}

TEST(SoundStream, ARingTooSmallForOneSampleFrameIsRefused) {
    // At 25 shots a second, a rate of 10 gives 0.4 sample frames a shot. Two shots make 0.8 and
    // are refused, while three make 1.2, which leaves one stereo 16-bit frame of 4 bytes.
    const SoundScene scene({.sampleRate = 10});
    EXPECT_RESULT(scene.region.As<IZelTitleRegionSound>()->CreateSoundFifo(2), E_INVALIDARG);
    EXPECT_EQ(Track(scene.region, 0, 3).FreeBytes(), 4U);
}

}  // namespace
}  // namespace zeltest
