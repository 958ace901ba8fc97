/*
 * Reads single pixels as doubles and converts them between RGB and YUV. ReadPixel copies the bytes
 * of RGB pixels itself and leaves packed YUV pairs to ReadComponent. Alpha passes through both
 * conversions unchanged.
 */
#include "tests/components/image/reference_pixels.h"

#include <algorithm>

namespace zeltest {
namespace {

using zelimg::Format;

enum Component { kU, kY0, kV, kY1 };

double ReadComponent(const zelimg::Source& picture, std::ptrdiff_t pair, int y, int component) {
    const std::uint8_t* line = picture.Line(y);
    // Swaps neighbours, which turns the order U Y0 V Y1 into Y0 U Y1 V.
    const int lumaFirst = component ^ 1;
    switch (picture.format) {
    case Format::kUyvy:
        return line[4 * pair + component];
    case Format::kYuy2:
        return line[4 * pair + lumaFirst];
    case Format::kZel10: {
        // The fifth byte exists for whole pairs alone; a half pair has no lower bits to read.
        const int lowerBits = pair < picture.width / 2 ? line[5 * pair + 4] : 0;
        return line[5 * pair + component] + (lowerBits >> (2 * component) & 3) / 4.0;
    }
    default: {
        const std::uint8_t* word = line + 2 * (4 * pair + lumaFirst);
        // The low byte is the fraction of the high one. For kY210 its top two bits count, so 0x80
        // adds 0.5.
        return word[1] + (word[0] & (picture.format == Format::kY210 ? 0xC0 : 0xFF)) / 256.0;
    }
    }
}

}  // namespace

Pixel ReadPixel(const zelimg::Source& picture, int x, int y) {
    if (IsRgb(picture.format)) {
        const int channels = picture.format == Format::kBgra ? 4 : 3;
        Pixel pixel = {0, 0, 0, 255};
        std::copy_n(picture.Line(y) + std::ptrdiff_t{channels} * x, channels, pixel.begin());
        return pixel;
    }
    // At width 17, pixel 16 takes its V from pair 7, the last whole one. At width 1 there is none,
    // and V is the neutral 128.
    const int pairWithV = std::min(x / 2, picture.width / 2 - 1);
    return {ReadComponent(picture, x / 2, y, x % 2 == 0 ? kY0 : kY1), ReadComponent(picture, x / 2, y, kU),
            pairWithV < 0 ? 128 : ReadComponent(picture, pairWithV, y, kV), 255};
}

Pixel RgbToYuv(const Pixel& rgb) {
    const auto [blue, green, red, alpha] = rgb;
    const double luma = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
    return {16 + luma * 219 / 255, 128 + (blue - luma) / 1.8556 * 224 / 255, 128 + (red - luma) / 1.5748 * 224 / 255,
            alpha};
}

Pixel YuvToRgb(const Pixel& yuv) {
    const double luma = (yuv[0] - 16) * 255 / 219;
    const double blue = luma + (yuv[1] - 128) * 1.8556 * 255 / 224;
    const double red = luma + (yuv[2] - 128) * 1.5748 * 255 / 224;
    // Needs red and blue before they are clamped, or green would be wrong for colours outside RGB.
    const double green = (luma - 0.2126 * red - 0.0722 * blue) / 0.7152;
    return {std::clamp(blue, 0.0, 255.0), std::clamp(green, 0.0, 255.0), std::clamp(red, 0.0, 255.0), yuv[kAlpha]};
}

}  // namespace zeltest
