/*
 * Times a piece of work against a plain copy of a frame, and keeps the list of cases that the
 * program runs. Measure alternates turns of both, and the median of each makes up the Timing.
 * Groups add their cases while the program's constants are being constructed.
 */
#include "bench/harness.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>

#include "framework/guid_text.h"

namespace zelbench {
namespace {

constexpr size_t kFrameAlignment = 64;
constexpr int kTurns = 10;
constexpr int kWarmUpsPerTurn = 3;
constexpr int kSamplesPerTurn = 15;

void TakeSamples(std::vector<double>& samples, const std::function<void()>& run, const std::function<void()>& prepare) {
    // The first 3 of 18 runs are dropped, since the other work has just had its turn with the
    // caches. Ten turns leave 150 samples.
    for (int i = 0; i < kWarmUpsPerTurn + kSamplesPerTurn; ++i) {
        prepare();
        const double time = TimeOnce(run);
        if (i >= kWarmUpsPerTurn) {
            samples.push_back(time);
        }
    }
}

}  // namespace

CFrame::CFrame(FrameSize size)
    : m_nBytes(size_t{4} * size.width * size.height),
      m_pData(static_cast<BYTE*>(_aligned_malloc(m_nBytes, kFrameAlignment)), _aligned_free) {
    if (!m_pData) {
        throw std::bad_alloc();
    }
    // One generator serves every frame and is passed by reference. A copy would start over and
    // give each frame the same pixels.
    static std::mt19937 random;
    std::generate_n(reinterpret_cast<ULONG*>(Data()), m_nBytes / 4, std::ref(random));
}

double TimeOnce(const std::function<void()>& run) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Quantile(std::vector<double> samples, double fraction) {
    std::ranges::sort(samples);
    // Of 150 samples, 0.5 picks index 75; of 2000, 0.999 picks index 1998, the second slowest. An
    // empty list throws.
    return samples.at(static_cast<size_t>(fraction * static_cast<double>(samples.size())));
}

Timing Measure(FrameSize size, const std::function<void()>& run, const std::function<void()>& prepare) {
    const CFrame from(size);
    const CFrame to(size);
    const auto copy = [&] { std::memcpy(to.Data(), from.Data(), from.Bytes()); };

    std::vector<double> runs;
    std::vector<double> copies;
    for (int turn = 0; turn < kTurns; ++turn) {
        TakeSamples(runs, run, prepare);
        TakeSamples(copies, copy, [] {});
    }
    return {Quantile(runs, 0.5), Quantile(copies, 0.5)};
}

void Check(HRESULT result, const char* call) {
    // Success codes other than S_OK, such as S_FALSE, end the case too.
    if (result != S_OK) {
        throw std::runtime_error(call + (" answered 0x" + zel::ToHexString(result, 8)));
    }
}

CGroup::CGroup(const std::vector<Case>& cases) {
    AllCases().insert(AllCases().end(), cases.begin(), cases.end());
}

std::vector<Case>& CGroup::AllCases() {
    // Constructed at first use, because groups in other files register in no fixed order before
    // main.
    static std::vector<Case> cases;
    return cases;
}

}  // namespace zelbench
