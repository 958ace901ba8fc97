#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A file of cases defines one constant CGroup, and the program finds it by itself:
//
//     const CGroup kGroup({{"clear", [] {
//         const CFrame frame(k1080);
//         return Measure(k1080, [&] { ... });
//     }}});
namespace zelbench {

struct FrameSize {
    LONG width;
    LONG height;
};

inline constexpr FrameSize k1080{1920, 1080};

// A BGRA frame of random pixels, aligned as a board's is. It owns its memory.
class CFrame {
public:
    explicit CFrame(FrameSize size);

    BYTE* Data() const { return m_pData.get(); }
    size_t Bytes() const { return m_nBytes; }

private:
    size_t m_nBytes;
    std::unique_ptr<BYTE, void (*)(void*)> m_pData;
};

// In milliseconds.
double TimeOnce(const std::function<void()>& run);

// The sample that this fraction of them, which is below 1, comes before.
double Quantile(std::vector<double> samples, double fraction);

// In milliseconds: medians, unless the case's name gives a percentile.
struct Timing {
    double run;
    double frameCopy;
};

// Times `run` in turn with a memcpy of a frame of that size, so that the machine's load weighs on both alike. `prepare`
// comes before every run and is not timed.
Timing Measure(FrameSize size, const std::function<void()>& run, const std::function<void()>& prepare = [] {});

// Ends the case, naming the call, unless the result is S_OK.
void Check(HRESULT result, const char* call);

struct Case {
    std::string name;
    std::function<Timing()> measure;
};

// Adds its cases to those of the program.
class CGroup {
public:
    explicit CGroup(const std::vector<Case>& cases);

    static std::vector<Case>& AllCases();
};

}  // namespace zelbench
