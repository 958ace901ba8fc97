/*
 * Fills the SSE2 kernel table from the templates all the sets share.
 */
#include "components/image/pixels/filter_kernels.h"
#include "components/image/pixels/line_kernels.h"

namespace zelimg::sse2 {

const Kernels kKernels = {"sse2", kBlockPixels, FindLineKernel, ScaleLine};

}  // namespace zelimg::sse2
