// A whole frame call in which the pictures stand still and the sound is all of the work.

#include <random>

#include "bench/frame_scene.h"
#include "tests/support/scene/track.h"

namespace zelbench {
namespace {

using namespace zeltest;

constexpr int kRegions = 16;
constexpr LONG kLanguages = 4;
constexpr LONG kChannels = 8;
constexpr LONG kShotFrames = 48000 / 50;
constexpr LONG kRingShots = 25;

std::vector<float> NoiseOfOneShot() {
    std::vector<float> samples(size_t{kShotFrames} * kChannels);
    std::ranges::generate(
        samples, [random = std::mt19937()]() mutable { return std::uniform_real_distribution(-0.1F, 0.1F)(random); });
    return samples;
}

Timing MeasureSoundFrame() {
    CFrameScene scene;
    Board& board = scene.Board();
    board.SetSound({48000, kChannels, SoundSampeType_Float, 4, {L"French", L"German", L"Italian"}});

    // Half a second is kept in hand, as on air, so the frame reads sound that has long left the nearer caches.
    const std::vector<float> noise = NoiseOfOneShot();
    std::vector<Track> tracks;
    for (int index = 0; index < kRegions; ++index) {
        const Region region =
            scene.Client().AddRegion({100 * index, 50 * index, 100 * index + 320, 50 * index + 180}, 1 + index);
        region.Show(Picture::TranslucentPattern(320, 180));
        for (LONG language = 0; language < kLanguages; ++language) {
            tracks.emplace_back(region, language, kRingShots);
        }
    }
    const auto fillRings = [&] {
        for (const Track& track : tracks) {
            while (track.FreeBytes() > 0) {
                track.Add(noise);
            }
        }
        for (std::vector<BYTE>& sound : board.Log().sound) {
            sound.clear();
        }
    };

    board.RenderFrames(3);
    for (LONG index = 0; const Track& track : tracks) {
        track.GoToShot(3);
        Check(track->SetVolume(index++ % kLanguages, 0.5), "SetVolume");
    }
    const Timing timing = scene.MeasureFrames(fillRings);

    // Sixteen regions at half volume.
    const float heard = board.Log().Samples<float>(kLanguages - 1).back();
    Check(std::abs(heard - 8 * noise.back()) < 1e-5F ? S_OK : E_FAIL, "Mixing every region");
    return timing;
}

const CGroup kGroup({{"frame_1080p50_sound", MeasureSoundFrame}});

}  // namespace
}  // namespace zelbench
