#pragma once

#include "components/image/pixels/kernels.h"
#include "components/image/pixels/picture.h"

namespace zelimg {

// Applies the operation to two pictures of the same size, line by line. It keeps no state and allocates nothing.
void Mix(const Kernels& kernels, Operation operation, const Destination& dst, const Source& src, int alpha);

}  // namespace zelimg
