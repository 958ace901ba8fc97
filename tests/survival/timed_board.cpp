/*
 * Runs a board's frames on a thread of its own, at most 50 a second, and records how long each
 * takes while a child process works on the same board. Withstand moves the trial from part to part
 * through m_nPart. Run and ProbeLockUntil file each time under the part in which the measurement
 * began. The part and the frame counts are atomic, but the times and waits are plain data of the
 * frame thread, to be read once it has been joined.
 */
#include "tests/survival/timed_board.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "framework/os_services.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr auto kFramePeriod = std::chrono::milliseconds(20);
constexpr auto kProbePeriod = std::chrono::milliseconds(1);
constexpr int kWarmUpFrames = 25;
constexpr int kIdleFrames = 100;

}  // namespace

STDMETHODIMP CCaptionSink::AddCustomData(BSTR /*TypeName*/, LONG /*LngIndex*/, LONG /*TypeParam*/,
                                         LONGLONG /*GlobalShot*/, BSTR Name, CTitleFifoId* /*Id*/,
                                         CCustomDataRecord* /*Data*/) {
    longestName = std::max<size_t>(longestName, zel::SysStringLenDyn(Name));
    ++captions;
    return S_OK;
}

TimedBoard::TimedBoard() {
    m_Board.Settings().keepsPictures = false;
    m_Board.Withhold(Helper::kCustomData);
    m_Board.SetSound();
    m_Board.AddCustomDataType(kCaptions, {L"Common"});
    Require(zel::CreateObject(m_pSink), "CreateObject");
    Require(m_Board.As<IZelTitleServerCustomDataTargetLng2>()->SetCustomDataHelper(Bstr(kCaptions),
                                                                                   m_pSink->GetControllingUnknown()),
            "SetCustomDataHelper");
    m_Manager = m_Board.Publish();
}

std::vector<std::vector<double>> TimedBoard::Withstand(const CChildRole& attacker, Arguments arguments, Ending ending) {
    m_Thread = std::jthread([this](const std::stop_token& stop) { EXPECT_NO_THROW(Run(stop)); });
    WaitForFrames(kWarmingUp, kWarmUpFrames);
    // Set before the child starts, so the frames during its start-up count for this part too.
    m_nPart = kWhileAttacked;
    arguments.insert(arguments.begin(), Encoded(m_Manager));
    {
        CChildProcess child(attacker, arguments);
        EXPECT_EQ(child.Channel().Receive(), "done");
        m_nPart = kLeaving;
        if (ending == Ending::kKilled) {
            child.Kill();
        } else {
            if (ending == Ending::kAfterItsRegions) {
                EXPECT_TRUE(WaitUntil([&] { return m_Board.RegionCount() == 0; }));
            }
            EXPECT_EQ(child.Wait(), 0U);
        }
    }
    // The part is still kLeaving, so frames that run while the board clears up after the child
    // count as leaving.
    EXPECT_TRUE(WaitUntil([&] { return m_Board.ClientCount() == 0 && m_Board.RegionCount() == 0; }));
    m_nPart = kAfterwards;
    WaitForFrames(kAfterwards, kIdleFrames);
    m_Thread.request_stop();
    m_Thread.join();
    // The frame thread has been joined, so nothing writes to the times any more. Moving them out
    // leaves none to fill, so a TimedBoard serves for one trial.
    return std::move(m_Times);
}

void TimedBoard::WaitForFrames(TrialPart part, int frames) const {
    EXPECT_TRUE(WaitUntil([&] { return m_nFramesOfPart[part] >= frames; }));
}

void TimedBoard::Run(const std::stop_token& stop) {
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
    auto due = Clock::now();
    while (!stop.stop_requested()) {
        ProbeLockUntil(due += kFramePeriod);
        std::this_thread::sleep_until(due);
        Require(m_Board.Target()->AdvanceShots(1), "AdvanceShots");
        // Read once, so that a change of part during the call can't file the time under one part
        // and the count under another.
        const TrialPart part = m_nPart;
        const Clock::time_point start = Clock::now();
        Require(m_Board.CallFrame(), "The frame call");
        const double time = Milliseconds(Clock::now() - start).count();
        m_Times[part].push_back(time);
        if (part == kLeaving) {
            m_Times[kWhileAttacked].push_back(time);
        }
        ++m_nFramesOfPart[part];
        // The sound that it has kept would soon take longer to move than a frame.
        m_Board.Log() = {};
        // After a late frame the clock goes on from now, so that no frames come in a burst.
        due = std::max(due, Clock::now());
    }
}

// A probe that would end after the frame is due is not made, so that it never delays one.
void TimedBoard::ProbeLockUntil(Clock::time_point due) {
    const auto connections = m_Board.As<IZelTitleServerTargetConnect>();
    // Keeps 2 ms free, for the probe and the pause after it: with a frame due at 20 ms, the last
    // probe starts before 18.
    for (Clock::time_point start = Clock::now(); start + 2 * kProbePeriod < due; start = Clock::now()) {
        const TrialPart part = m_nPart;
        LONG clients = 0;
        LONG regions = 0;
        Require(connections->GetConnectionCounts(&clients, &regions), "GetConnectionCounts");
        const double wait = Milliseconds(Clock::now() - start).count();
        // A wait while leaving counts for kWhileAttacked too. Otherwise the list names the same
        // part twice, which doesn't change a maximum.
        for (const TrialPart counted : {part, part == kLeaving ? kWhileAttacked : part}) {
            m_nLongestWait[counted] = std::max(m_nLongestWait[counted], wait);
        }
        std::this_thread::sleep_for(kProbePeriod);
    }
}

double Worst(const std::vector<double>& times) {
    // With no times, max_element returns the end, which must not be read.
    return times.empty() ? 0 : *std::ranges::max_element(times);
}

double WorstInARow(const std::vector<double>& times) {
    double worst = 0;
    for (auto first = times.begin(); times.end() - first >= kFramesInARow; ++first) {
        // The fastest frame of each five in a row is what all five took at least. The times 1, 9,
        // 8, 7, 9, 8, 1 give 1, 7 and 1, so the result is 7, while a single slow frame among fast
        // ones leaves no trace. Fewer than five times give 0.
        worst = std::max(worst, *std::min_element(first, first + kFramesInARow));
    }
    return worst;
}

void Report(const char* part, const std::vector<double>& times) {
    std::cout << part << ": " << times.size() << " frames, the slowest " << Worst(times) << " ms, " << kFramesInARow
              << " in a row at least " << WorstInARow(times) << " ms" << std::endl;
}

}  // namespace zeltest
