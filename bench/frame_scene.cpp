/*
 * Builds the scene of a frame benchmark: a board, a client on it, and feeds that put the same
 * encoded picture into a region's queue as shot after shot. Each timed frame call follows an
 * untimed step, in which the caller's preparation runs and the clock then moves on by one shot.
 */
#include "bench/frame_scene.h"

#include <algorithm>

#include "tests/support/scene/pixel_types.h"

namespace zelbench {
namespace {

constexpr double kFrameRate = 50;
constexpr LONGLONG kQueuedShots = 4;

}  // namespace

CFeed::CFeed(const zeltest::Client& client, const zeltest::Rect& rect, LONG z, CTitleShotDataType type)
    : m_Pixels(zeltest::Encode(zeltest::Picture::TranslucentPattern(rect.Width(), rect.Height(), z), type)) {
    // The region is made here, not in the initializer list, because its queue is sized from the
    // encoded picture: four shots of it.
    m_Region = client.AddRegion(rect, z, kQueuedShots * std::ssize(m_Pixels));
    m_Info = {0, type, m_Region.NextShot(), rect.Width(), rect.Height(), 255, 1};
}

void CFeed::AddShot(LONG timeoutMs) {
    const auto bytes = static_cast<ULONG>(m_Pixels.size());
    BYTE* space = nullptr;
    ULONG granted = 0;
    Check(m_Region->GetShotBuff(bytes, bytes, &space, &granted, timeoutMs), "GetShotBuff");
    std::ranges::copy(m_Pixels, space);
    Check(m_Region->ConfirmShotSizeEx(0, bytes, &m_Info), "ConfirmShotSizeEx");
    // Counted only once the shot is confirmed, so the numbers run on without a gap.
    ++m_Info.ShotNumber;
}

CFrameScene::CFrameScene(FrameSize size)
    : m_Size(size), m_Board({size.width, size.height, kFrameRate}), m_Client(m_Board) {
    m_Board.Settings().keepsPictures = false;
    m_Board.AcceptEveryPixelType();
}

void CFrameScene::AdvanceClock() {
    Check(m_Board.Target()->AdvanceShots(1), "AdvanceShots");
}

void CFrameScene::CallFrame() {
    Check(m_Board.CallFrame(), "RenderShot");
    // A call that succeeds without composing ends the case, or it would pass for a very fast
    // frame.
    Check(m_Board.LastDelivery().output == zeltest::Output::kComposed ? S_OK : E_FAIL, "Composing the frame");
}

Timing CFrameScene::MeasureFrames(const std::function<void()>& prepare) {
    return Measure(
        m_Size, [&] { CallFrame(); },
        [&] {
            // The shots go in before the clock moves, so that they are waiting when their frame
            // comes.
            prepare();
            AdvanceClock();
        });
}

// The queues are short, so a frame that did not take its new shots would soon end the case.
Timing CFrameScene::MeasureFrames(std::span<CFeed> feeds) {
    return MeasureFrames([&] {
        for (CFeed& feed : feeds) {
            feed.AddShot();
        }
    });
}

}  // namespace zelbench
