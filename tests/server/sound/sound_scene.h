#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <vector>

#include "tests/support/scene.h"

namespace zeltest {

using Words = std::vector<int16_t>;
using Floats = std::vector<float>;

inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Short enough to read in a failure, and of a length that leaves every vector loop a remainder.
inline constexpr int kShotFrames = 27;
inline constexpr LONG kSlowRate = 25 * kShotFrames;
inline constexpr double kShotSeconds = 0.04;

inline SoundFormat SlowSound(LONG channels, CSoundSampleType type = SoundSampeType_16bit, size_t languages = 1) {
    return {kSlowRate, channels, type, 4, std::vector<std::wstring>(languages - 1, L"Another")};
}

// A board with sound, and a client with one region on air.
struct SoundScene {
    explicit SoundScene(const SoundFormat& format = SlowSound(1), const VideoFormat& video = {}) : board(video) {
        board.SetSound(format);
        region = AddRegion();
    }

    Region AddRegion() { return client.AddRegion({0, 0, 8, 8}, ++depth); }

    // Renders one frame and gives its sound in the first language.
    template <class Sample = int16_t>
    std::vector<Sample> Play(LONG shots = 1) {
        board.Log() = {};
        board.Render(shots);
        return board.Log().Samples<Sample>();
    }

    // A board skips the shots that elapse before its first frame, so a test of several shots a frame starts here.
    void RenderFirstFrame() {
        board.Render();
        region.SetLocalShot(0);
    }

    Board board;
    Client client{board};
    Region region;
    LONG depth = 0;
};

// The same sample frame over and over.
template <class Sample = int16_t>
std::vector<Sample> Repeated(const std::vector<Sample>& frame, int frames = kShotFrames) {
    std::vector<Sample> samples;
    for (int i = 0; i < frames; ++i) {
        samples.insert(samples.end(), frame.begin(), frame.end());
    }
    return samples;
}

inline Words Counting(int first, int count = kShotFrames) {
    Words samples(count);
    std::iota(samples.begin(), samples.end(), static_cast<int16_t>(first));
    return samples;
}

inline Words Silence(int count = kShotFrames) {
    return Words(count);
}

inline Words Joined(std::initializer_list<Words> pieces) {
    Words samples;
    for (const Words& piece : pieces) {
        samples.insert(samples.end(), piece.begin(), piece.end());
    }
    return samples;
}

}  // namespace zeltest
