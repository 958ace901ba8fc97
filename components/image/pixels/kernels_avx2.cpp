/*
 * Fills the AVX2 kernel table from the templates all the sets share.
 */
#include "components/image/pixels/filter_kernels.h"
#include "components/image/pixels/line_kernels.h"

namespace zelimg::avx2 {

const Kernels kKernels = {"avx2", kBlockPixels, FindLineKernel, ScaleLine};

}  // namespace zelimg::avx2
