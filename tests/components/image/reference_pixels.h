#pragma once

#include <array>

#include "components/image/pixels/picture.h"

// Pixels in plain floating point, written from the description of the formats and sharing no code with the kernels.
namespace zeltest {

// B G R A, or Y U V A, on the scale of 8-bit values.
using Pixel = std::array<double, 4>;

inline constexpr int kAlpha = 3;

// The pixel in the colour space of its picture.
Pixel ReadPixel(const zelimg::Source& picture, int x, int y);

Pixel RgbToYuv(const Pixel& rgb);
Pixel YuvToRgb(const Pixel& yuv);

}  // namespace zeltest
