#pragma once

#include <vector>

#include "tests/support/scene.h"

namespace zeltest {

// A well-behaved application, whose picture and sound must stay right whatever else goes on. Its region is opaque and
// in front of all others, and has no name by which they could reach it. Nobody else may play anything audible.
class Witness {
public:
    static constexpr Rect kPlace{8, 8, 24, 40};

    Witness(Board& board, const SoundFormat& format, LONG firstShot = 0);

    // Feeds one shot, renders a frame, and compares the region's pixels and every sample. It empties the board's log.
    testing::AssertionResult SeesNextFrame();

    // Frames of sound that the board has been handed so far.
    int64_t HeardFrames() const { return m_nHeardBytes / m_nFrameBytes; }
    const Region& OwnRegion() const { return m_Region; }

private:
    void FeedSound();
    testing::AssertionResult HearsItsSound();
    BYTE* SoundAt(int64_t position);

    Board& m_Board;
    Client m_Client;
    Region m_Region;
    Track m_Track;
    std::vector<Picture> m_Pictures;
    std::vector<std::vector<BYTE>> m_Shots;
    int64_t m_nShot;
    int64_t m_nFrameBytes;
    std::vector<BYTE> m_Tune;  // Twice over, so that no piece wraps.
    int64_t m_nFedBytes = 0;
    int64_t m_nHeardBytes = 0;
};

}  // namespace zeltest
