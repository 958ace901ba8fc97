/*
 * Mixes runs of pixels from one format into another, a block at a time, with the operation and
 * both formats fixed at compile time. FindLineKernel turns the three run-time values into a
 * function pointer: the destination layout is picked first, then the source layout, and the result
 * is an instance of MixLine. That loop reads a source block, passes it through MixRgb or MixYuv if
 * the destination needs it, and writes it in the destination's layout. Nothing is kept between
 * blocks or calls.
 */
#pragma once

#include "components/image/pixels/alpha.h"
#include "components/image/pixels/kernels.h"
#include "components/image/pixels/layouts.h"

namespace zelimg::ZEL_VECTOR_SET {

// Hence a run of whole groups leaves no rest in MixLine, whichever set runs it.
static_assert(kGroupPixels % kBlockPixels == 0);

template <Operation kOperation, typename Dst>
RgbBlock MixRgb(const std::uint8_t* dst, RgbBlock src, int alpha) {
    if constexpr (kOperation == Operation::kConvert) {
        return src;
    } else if constexpr (kOperation == Operation::kWeigh) {
        return WeighAsRgb(src, alpha);
    } else if constexpr (kOperation == Operation::kPutInFront) {
        return PutInFront(Dst::Read(dst), WeighAsRgb(src, alpha));
    } else if constexpr (kOperation == Operation::kPutBehind) {
        // The destination is the front layer here, and the source goes in unweighted along with
        // alpha, the reverse of kPutInFront.
        const RgbBlock front = Dst::Read(dst);
        return {PutBehind(front.first, src.first, alpha), PutBehind(front.second, src.second, alpha)};
    } else if constexpr (kOperation == Operation::kScaleAlpha) {
        return {ScaleAlpha(src.first, alpha), ScaleAlpha(src.second, alpha)};
    } else {
        return {Unpremultiply(src.first), Unpremultiply(src.second)};
    }
}

template <Operation kOperation, typename Dst, typename Block>
YuvBlock MixYuv(const std::uint8_t* dst, Block src, int alpha) {
    if constexpr (kOperation == Operation::kConvert) {
        return ToYuv(src);
    } else if constexpr (kOperation == Operation::kWeigh) {
        return WeighAsYuv(src, alpha).onBlack;
    } else {
        // Only kPutInFront gets here, since KernelInto is given Bgra for the operations after it.
        return PutInFront(Dst::Read(dst), WeighAsYuv(src, alpha));
    }
}

template <Operation kOperation, typename Dst, typename Src>
[[gnu::flatten]] void MixLine(const LineJob& line) {
    constexpr std::ptrdiff_t kDstBytes = LineBytes(Dst::kFormat, kBlockPixels);
    constexpr std::ptrdiff_t kSrcBytes = LineBytes(Src::kFormat, kBlockPixels);

    // A local copy, or every pixel written would make the compiler read the job again.
    const LineJob job = line;
    // The division drops a remainder: with blocks of 16, a run of 40 pixels gives two blocks and
    // the last 8 stay unwritten.
    for (std::ptrdiff_t block = 0; block < job.pixels / kBlockPixels; ++block) {
        Prefetch<kDstBytes>(job.nextDst + block * kDstBytes);
        Prefetch<kSrcBytes>(job.nextSrc + block * kSrcBytes);
        std::uint8_t* dst = job.dst + block * kDstBytes;
        const auto src = Src::Read(job.src + block * kSrcBytes);
        if constexpr (IsRgb(Dst::kFormat)) {
            Dst::Write(dst, MixRgb<kOperation, Dst>(dst, ToRgb(src), job.alpha));
        } else if constexpr (kOperation == Operation::kConvert && requires { Dst::Write(dst, src); }) {
            // Some layouts convert RGB to YUV faster themselves.
            Dst::Write(dst, src);
        } else {
            // A conversion gets here only from RGB to a layout that writes just YuvBlock, such as
            // Zel10, and MixYuv then calls ToYuv.
            Dst::Write(dst, MixYuv<kOperation, Dst>(dst, src, job.alpha));
        }
    }
}

// Calls the function with the layout of the format.
template <typename Function>
LineKernel WithLayout(Format format, Function function) {
    switch (format) {
    case Format::kBgra:
        return function(Bgra());
    case Format::kBgr:
        return function(Bgr());
    case Format::kUyvy:
        return function(ByteYuv<Format::kUyvy>());
    case Format::kYuy2:
        return function(ByteYuv<Format::kYuy2>());
    case Format::kY210:
        return function(WordYuv<Format::kY210>());
    case Format::kY216:
        return function(WordYuv<Format::kY216>());
    case Format::kZel10:
        return function(Zel10());
    }
    // A format without a case gives null, which FindLineKernel passes on.
    return nullptr;
}

template <Operation kOperation, typename Dst>
LineKernel KernelInto(Format src) {
    return WithLayout(src, []<typename Src>(Src) -> LineKernel { return MixLine<kOperation, Dst, Src>; });
}

template <Operation kOperation>
LineKernel KernelBetween(Format dst, Format src) {
    return WithLayout(dst, [&]<typename Dst>(Dst) { return KernelInto<kOperation, Dst>(src); });
}

inline LineKernel FindLineKernel(Operation operation, Format dst, Format src) {
    switch (operation) {
    case Operation::kConvert:
        return KernelBetween<Operation::kConvert>(dst, src);
    case Operation::kWeigh:
        return KernelBetween<Operation::kWeigh>(dst, src);
    case Operation::kPutInFront:
        return KernelBetween<Operation::kPutInFront>(dst, src);
    case Operation::kPutBehind:
        // From here on dst is not looked at: the kernel writes BGRA whatever it says.
        return KernelInto<Operation::kPutBehind, Bgra>(src);
    case Operation::kScaleAlpha:
        return KernelInto<Operation::kScaleAlpha, Bgra>(src);
    case Operation::kUnpremultiply:
        // Here src is ignored as well, so the source is read as BGRA.
        return MixLine<Operation::kUnpremultiply, Bgra, Bgra>;
    }
    return nullptr;
}

}  // namespace zelimg::ZEL_VECTOR_SET
