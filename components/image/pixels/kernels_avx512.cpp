/*
 * Fills the AVX-512 kernel table from the templates all the sets share.
 */
#include "components/image/pixels/filter_kernels.h"
#include "components/image/pixels/line_kernels.h"

namespace zelimg::avx512 {

const Kernels kKernels = {"avx512", kBlockPixels, FindLineKernel, ScaleLine};

}  // namespace zelimg::avx512
