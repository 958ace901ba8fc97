#include "components/image/pixels/kernels.h"

#include <array>

namespace zelimg {

std::span<const Kernels* const> SupportedKernels() {
    static constexpr std::array kSets = {&sse2::kKernels, &avx2::kKernels, &avx512::kKernels};
    if (!__builtin_cpu_supports("avx2")) {
        return std::span(kSets).first(1);
    }
    // The first processors with AVX-512, those without VBMI, lower their clock for it and so slow the whole board.
    if (!__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vbmi")) {
        return std::span(kSets).first(2);
    }
    return kSets;
}

const Kernels& BestKernels() {
    return *SupportedKernels().back();
}

}  // namespace zelimg
