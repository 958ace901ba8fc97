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

// The widest block of pixels that a kernel works on at a time, a multiple of every other.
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

// The source lines of one scaled line, and the weights of their taps. Scaling by field skips lines, which the processor
// does not foresee, so the kernel fetches the lines that the next job adds into the cache as it goes.
struct VerticalJob {
    const std::uint8_t* const* lines;  // One for each tap, then the coming ones.
    const std::uint16_t* weights;      // That of tap t is at t * weightsStep.
    std::ptrdiff_t weightsStep;
    std::ptrdiff_t taps;
    std::ptrdiff_t coming;
    std::ptrdiff_t pixels;
};

// The horizontal offsets count from the start of the first pixel of each group of this many.
inline constexpr std::ptrdiff_t kOffsetPixels = 8;

// A scaled line, in which pixel x is the weighted sum of the pixels from starts[x] on of the line that the vertical
// taps give. The starts rise by at most half the taps from pixel to pixel. The tables are padded to whole groups.
struct HorizontalJob {
    std::uint8_t* dst;
    const std::int32_t* starts;
    const std::uint16_t* offsets;  // How far each start lies past that of the first pixel of its group.
    const std::uint16_t* weights;  // That of tap t is at t * weightsStep + x.
    std::ptrdiff_t weightsStep;
    std::ptrdiff_t taps;
    std::ptrdiff_t pixels;
};

// The line between the two passes, which belongs to the kernel set, takes four parts of this many bytes.
constexpr std::ptrdiff_t BetweenPartBytes(std::ptrdiff_t srcPixels, std::ptrdiff_t horizontalTaps) {
    constexpr std::ptrdiff_t kCacheLineBytes = 64;
    const std::ptrdiff_t bytes = srcPixels + horizontalTaps + 2 * std::ptrdiff_t{kGroupPixels};
    return (bytes + kCacheLineBytes - 1) / kCacheLineBytes * kCacheLineBytes;
}

using LineKernel = void (*)(const LineJob& job);

// The inner loops, compiled for one instruction set. Every set gives the same bytes.
struct Kernels {
    const char* name;
    int blockPixels;  // A line kernel takes whole blocks of this many pixels, a divisor of kGroupPixels.
    LineKernel (*findLineKernel)(Operation operation, Format dst, Format src);
    // Between is the room for the line between the passes: four times BetweenPartBytes, aligned to a cache line.
    void (*scaleLine)(std::uint8_t* between, const VerticalJob& vertical, const HorizontalJob& horizontal);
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
