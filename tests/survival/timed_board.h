#pragma once

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scene.h"

// A board at 1080p50 that runs by the clock beside an attacker in a process of its own, and times each of its frame
// calls, so that a survival trial can tell what the attack cost the frame while it ran and once its process had gone.
// Between frames it asks the target something under its lock every millisecond or so, which finds each time that
// anything else held the lock for long, even where no frame call happened to wait for it.
namespace zeltest {

inline constexpr VideoFormat k1080p50{1920, 1080, 50};
inline constexpr wchar_t kCaptions[] = L"Captions";
// What a frame of 1080p50 has, and a quarter of it. An idle frame takes a few tenths of a millisecond.
inline constexpr double kFramePeriodMs = 20;
inline constexpr double kFrameLimitMs = 5;
// A frame that is slow alone was held up by the machine; one that the frames around it share was slowed by the target.
inline constexpr int kFramesInARow = 5;

// How a board's target manager travels to the attacker, as its first argument.
inline std::string Encoded(const CLSID& clsid) {
    return {reinterpret_cast<const char*>(&clsid), sizeof clsid};
}

inline CLSID Decoded(const std::string& text) {
    CLSID clsid{};
    std::memcpy(&clsid, text.data(), sizeof clsid);
    return clsid;
}

// Takes the captions of one type, and notes only how long the names were that came with them.
class CCaptionSink : public zel::ZelComObjectRoot<CCaptionSink, &zel::CLINFO_NULL>,
                     public IZelTitleRenderCustomDataHelper2 {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRenderCustomDataHelper2>;

    STDMETHODIMP SetCustomDataSource(BSTR /*TypeName*/, LONG /*LngIndex*/, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                                     CTitleFifoId* /*SourceId*/) override {
        return S_OK;
    }
    STDMETHODIMP AddCustomData(BSTR /*TypeName*/, LONG /*LngIndex*/, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                               BSTR Name, CTitleFifoId* /*Id*/, CCustomDataRecord* /*Data*/) override;

    std::atomic<size_t> longestName = 0;
    std::atomic<int64_t> captions = 0;
};

// The parts of a trial. The first frames start the workers and fill the caches. The attack goes on until its process
// has gone, and the frames from its "done" until then count for leaving as well.
enum TrialPart { kWarmingUp, kWhileAttacked, kLeaving, kAfterwards, kTrialParts };

// How the attacker's process ends once it has said "done". One that waits until its regions have gone lets them go
// itself, and is let end once the board has none.
enum class Ending { kByItself, kKilled, kAfterItsRegions };

class TimedBoard {
public:
    TimedBoard();

    const CCaptionSink& Sink() const { return *m_pSink; }
    // Before the trial.
    void SetProperty(ZelServerTargetProperty property, LONG value) { m_Board.SetProperty(property, value); }

    // Times the frames while an attacker in a process of its own runs, and for a while after it has gone with all its
    // regions. The attacker is given the class of the board's target manager first.
    std::vector<std::vector<double>> Withstand(const CChildRole& attacker, Arguments arguments,
                                               Ending ending = Ending::kByItself);
    // Of the requests made between frames, the one that waited longest for the lock, in milliseconds.
    double LongestWait(TrialPart part) const { return m_nLongestWait[part]; }

private:
    void WaitForFrames(TrialPart part, int frames) const;
    void Run(const std::stop_token& stop);
    void ProbeLockUntil(std::chrono::steady_clock::time_point due);

    Board m_Board{k1080p50};
    zel::ObjectPtr<CCaptionSink> m_pSink;
    CLSID m_Manager{};
    std::atomic<TrialPart> m_nPart = kWarmingUp;
    std::array<std::atomic<int>, kTrialParts> m_nFramesOfPart{};
    std::vector<std::vector<double>> m_Times{kTrialParts};
    std::array<double, kTrialParts> m_nLongestWait{};
    std::jthread m_Thread;
};

double Worst(const std::vector<double>& times);
// The longest time that kFramesInARow frames in a row all took.
double WorstInARow(const std::vector<double>& times);
void Report(const char* part, const std::vector<double>& times);

}  // namespace zeltest
