#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "components/image/pixels/picture.h"

namespace zelimg {

// What becomes of a destination pixel. The last three take a BGRA destination only.
enum class Operation {
    kConvert,        // The source as it is.
    kWeigh,          // The source times its own alpha and the given one.
    kPutInFront,     // The weighted source in front of the destination.
    kPutBehind,      // The weighted source behind the premultiplied destination.
    kScaleAlpha,     // The source's colours, with its alpha times the given one.
    kUnpremultiply,  // The source with its colours divided by its alpha.
};

// The pixels that a line kernel is given are a multiple of this, which suits every vector width.
inline constexpr int kGroupPixels = 32;

// A run of pixels for a line kernel. Composing by field skips every second line, which the processor does not foresee,
// so the kernel fetches the next lines into the cache as it goes.
struct LineJob {
    std::uint8_t* dst;
    const std::uint8_t* src;
    const std::uint8_t* nextDst;
    const std::uint8_t* nextSrc;
    std::ptrdiff_t pixels;
    int alpha;
};

// The weights of a scaled pixel add up to 1 << kWeightBits.
inline constexpr int kWeightBits = 14;

// One line of BGRA as the weighted sum of some source lines, the taps.
struct VerticalJob {
    std::uint8_t* dst;
    const std::uint8_t* const* lines;  // One for each tap.
    const std::uint32_t* weights;      // That of tap t is at t * weightsStep, in both words.
    std::ptrdiff_t weightsStep;
    std::ptrdiff_t taps;
    std::ptrdiff_t pixels;
};

// One line of BGRA in which pixel x is the weighted sum of the source pixels from starts[x] on. The starts rise by at
// most half the taps from pixel to pixel. The tables are padded to whole groups, and two groups can be read at any tap.
struct HorizontalJob {
    std::uint8_t* dst;
    const std::uint8_t* src;
    const std::int32_t* starts;
    const std::uint32_t* weights;  // That of tap t is at t * weightsStep + x, in both words.
    std::ptrdiff_t weightsStep;
    std::ptrdiff_t taps;
    std::ptrdiff_t pixels;
};

using LineKernel = void (*)(const LineJob& job);

// The inner loops, compiled for one instruction set. Every set gives the same bytes.
struct Kernels {
    const char* name;
    LineKernel (*findLineKernel)(Operation operation, Format dst, Format src);
    void (*filterVertically)(const VerticalJob& job);
    void (*filterHorizontally)(const HorizontalJob& job);
};

namespace sse2 {
extern const Kernels kKernels;
}
namespace avx2 {
extern const Kernels kKernels;
}
namespace avx512 {
extern const Kernels kKernels;
}

// The sets that this processor runs, from the one that any x86-64 processor has to the fastest.
std::span<const Kernels* const> SupportedKernels();
const Kernels& BestKernels();

}  // namespace zelimg
