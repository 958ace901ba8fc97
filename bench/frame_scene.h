#pragma once

#include <span>
#include <vector>

#include "bench/harness.h"
#include "tests/support/scene/client.h"

namespace zelbench {

// A region on air that is given the same pixels again and again, each time as a new shot in new queue memory.
class CFeed {
public:
    CFeed(const zeltest::Client& client, const zeltest::Rect& rect, LONG z,
          CTitleShotDataType type = TitleShotDataType_BGRA);

    // The first shot is for the next frame. A full queue is given this long to make room.
    void AddShot(LONG timeoutMs = 0);
    const zeltest::Region& Region() const { return m_Region; }

private:
    zeltest::Region m_Region;
    std::vector<BYTE> m_Pixels;
    CTitleShotInfoEx m_Info;
};

// A board at 50 frames per second that does nothing with its frames, and an application in the same process.
class CFrameScene {
public:
    explicit CFrameScene(FrameSize size = k1080);

    zeltest::Board& Board() { return m_Board; }
    const zeltest::Client& Client() const { return m_Client; }

    // The two halves of a frame, so that the second can be timed alone.
    void AdvanceClock();
    void CallFrame();

    // Times the frame call. `prepare` comes before each and is not timed.
    Timing MeasureFrames(const std::function<void()>& prepare = [] {});
    // Gives every feed a new shot for each frame.
    Timing MeasureFrames(std::span<CFeed> feeds);

private:
    FrameSize m_Size;
    zeltest::Board m_Board;
    zeltest::Client m_Client;
};

}  // namespace zelbench
