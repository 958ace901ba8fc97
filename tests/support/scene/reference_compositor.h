#pragma once

#include <array>
#include <vector>

#include "tests/support/scene/picture.h"

// What a frame should look like, worked out pixel by pixel in floating point.
namespace zeltest {

struct Layer {
    Picture picture;  // With straight alpha.
    int x = 0;
    int y = 0;
    std::array<int, 2> fieldAlpha{255, 255};
};

// The premultiplied frame that shows the layers, which are given rearmost first.
Picture Composite(int width, int height, const std::vector<Layer>& layers);

// Brings a picture with straight alpha into the form in which its faint pixels can be compared.
Picture Premultiplied(const Picture& picture);

// A premultiplied picture as an output without alpha shows it.
Picture OverBlack(const Picture& picture);

// A shot as a larger region shows it: in the middle, at even offsets.
Picture Centred(const Picture& shot, int width, int height, Pixel border = kClear);

// A picture as it is shown late: one of its fields on the lines of both.
Picture FieldDoubled(const Picture& picture, int field);

}  // namespace zeltest
