/*
 * Sends numbered, patterned shots and a looping tune through a board and checks that they come
 * back unchanged. Each step commits a shot, tops up the sound, renders, then compares the pixels
 * and, only if they match, the sound. Running totals of bytes fed and heard link the steps, so
 * their order matters.
 */
#include "tests/survival/witness.h"

#include <algorithm>
#include <climits>

namespace zeltest {
namespace {

constexpr uint32_t kPictures = 3;
// A prime, so that no slip by whole shots goes unheard.
constexpr int64_t kTuneFrames = 10'007;
constexpr int64_t kFramesAhead = 4000;

template <class Sample>
std::vector<BYTE> ComposeTune(LONG channels, Sample unit) {
    std::vector<Sample> samples;
    for (int64_t i = 0; i < 2 * kTuneFrames * channels; ++i) {
        // Values run from 1 to at most 30011, so they fit 16 bits, stay below 1.0 as floats, and
        // are never zero, which silence would match.
        samples.push_back(static_cast<Sample>(unit * static_cast<Sample>(i % (kTuneFrames * channels) % 30'011 + 1)));
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(samples.data());
    return {bytes, bytes + samples.size() * sizeof(Sample)};
}

}  // namespace

Witness::Witness(Board& board, const SoundFormat& format, LONG firstShot)
    : m_Board(board),
      m_Client(board),
      m_Region(m_Client.AddRegion(kPlace, LONG_MAX)),
      m_Track(m_Region),
      m_nShot(firstShot),
      m_nFrameBytes(int64_t{format.channels} * (format.type == SoundSampeType_Float ? 4 : 2)),
      m_Tune(format.type == SoundSampeType_Float ? ComposeTune(format.channels, 1.0F / 32768)
                                                 : ComposeTune(format.channels, int16_t{1})) {
    for (uint32_t seed = 1; seed <= kPictures; ++seed) {
        m_Pictures.push_back(Picture::Pattern(kPlace.Width(), kPlace.Height(), seed));
        m_Shots.push_back(Encode(m_Pictures.back(), TitleShotDataType_BGRA));
    }
    // Region and track start at the number that the first commit will carry.
    m_Region.SetLocalShot(firstShot);
    m_Track.GoToShot(firstShot);
}

testing::AssertionResult Witness::SeesNextFrame() {
    // Neighbouring shots differ, so a stale picture shows: shot 7 uses picture 1, shot 8 picture
    // 2.
    const size_t turn = m_nShot % kPictures;
    const auto number = static_cast<LONG>(m_nShot++);
    Require(
        m_Region.Commit(m_Shots[turn], {0, TitleShotDataType_BGRA, number, kPlace.Width(), kPlace.Height(), 255, 1}),
        "Queueing a shot");
    FeedSound();

    const Picture& frame = m_Board.Render();
    if (m_Board.LastDelivery().output == Output::kNone) {
        return testing::AssertionFailure() << "The frame was not delivered";
    }
    const testing::AssertionResult seen = Matches(frame.Crop(kPlace), m_Pictures[turn]);
    return seen ? HearsItsSound() : seen;
}

void Witness::FeedSound() {
    // Requests only what was heard since the last top-up, plus any shortfall. With 4-byte frames
    // the first request is 16000 bytes; if all are taken and 1920 heard, the next is 1920.
    const auto bytes = static_cast<ULONG>(m_nHeardBytes + kFramesAhead * m_nFrameBytes - m_nFedBytes);
    ULONG added = 0;
    Require(m_Track->AddSound(0, bytes, SoundAt(m_nFedBytes), &added, 0), "AddSound");
    m_nFedBytes += added;
}

testing::AssertionResult Witness::HearsItsSound() {
    // Emptying the log leaves only the next frame's sound for the next check.
    const Received log = std::exchange(m_Board.Log(), {});
    if (log.sound.empty() || log.sound[0].empty()) {
        return testing::AssertionFailure() << "The frame came without sound";
    }
    const BYTE* expected = SoundAt(m_nHeardBytes);
    m_nHeardBytes += std::ssize(log.sound[0]);
    if (!std::equal(log.sound[0].begin(), log.sound[0].end(), expected)) {
        return testing::AssertionFailure() << "Wrong sound in the shot that ends at sample frame " << HeardFrames();
    }
    return testing::AssertionSuccess();
}

BYTE* Witness::SoundAt(int64_t position) {
    // The second copy keeps a full tune length readable from any start.
    return &m_Tune[position % (kTuneFrames * m_nFrameBytes)];
}

}  // namespace zeltest
