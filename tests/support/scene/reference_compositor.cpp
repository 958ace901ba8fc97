/*
 * Computes expected frames pixel by pixel in floating point, for comparison with what the target
 * renders. Composite blends layers over a clear frame and yields premultiplied colours; the other
 * functions derive variants of a picture, such as one centred in another size or made from a
 * single field.
 */
#include "tests/support/scene/reference_compositor.h"

#include <algorithm>
#include <cmath>

namespace zeltest {
namespace {

Pixel CompositePixel(int x, int y, const std::vector<Layer>& layers) {
    std::array<double, 4> sum{};
    // The first layer lies lowest. Sums stay unrounded until the last layer, so rounding errors do
    // not add up.
    for (const Layer& layer : layers) {
        const int column = x - layer.x;
        const int row = y - layer.y;
        if (column < 0 || row < 0 || column >= layer.picture.Width() || row >= layer.picture.Height()) {
            continue;
        }
        const Pixel& pixel = layer.picture.At(column, row);
        const double cover = pixel.a / 255.0 * layer.fieldAlpha[y % 2] / 255.0;
        // The 255 lets alpha accumulate by the same formula as the colours. White with alpha 128
        // on a clear frame, at full field alpha, gives 128 in all four channels.
        const std::array<int, 4> colour{pixel.b, pixel.g, pixel.r, 255};
        for (size_t channel = 0; channel < sum.size(); ++channel) {
            sum[channel] = colour[channel] * cover + sum[channel] * (1 - cover);
        }
    }
    const auto rounded = [&](size_t channel) { return static_cast<uint8_t>(std::lround(sum[channel])); };
    return {rounded(0), rounded(1), rounded(2), rounded(3)};
}

}  // namespace

Picture Composite(int width, int height, const std::vector<Layer>& layers) {
    Picture frame = Picture::Solid(width, height, kClear);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame.At(x, y) = CompositePixel(x, y, layers);
        }
    }
    return frame;
}

Picture Premultiplied(const Picture& picture) {
    return Composite(picture.Width(), picture.Height(), {{picture}});
}

Picture OverBlack(const Picture& picture) {
    Picture result = picture;
    for (int y = 0; y < result.Height(); ++y) {
        for (int x = 0; x < result.Width(); ++x) {
            // Changing the alpha is enough if the picture is premultiplied, since black adds
            // nothing to its colours.
            result.At(x, y).a = kBlack.a;
        }
    }
    return result;
}

Picture Centred(const Picture& shot, int width, int height, Pixel border) {
    const Picture part = shot.Crop({0, 0, std::min(shot.Width(), width), std::min(shot.Height(), height)});
    // Dividing by 4 and doubling keeps the offsets even, so pixel pairs and fields stay aligned:
    // 14 spare columns give 14 / 4 * 2 = 6, not 7. A larger shot keeps its top left part.
    return Picture::Solid(width, height, border)
        .With(part, (width - part.Width()) / 4 * 2, (height - part.Height()) / 4 * 2);
}

Picture FieldDoubled(const Picture& picture, int field) {
    Picture result = picture;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            result.At(x, y) = picture.At(x, y - y % 2 + field);
        }
    }
    return result;
}

}  // namespace zeltest
