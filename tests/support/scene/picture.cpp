/*
 * Makes, cuts, pastes and compares the BGRA pictures that tests use as input and as expected
 * output. Pixels lie line after line in one vector, and access to a single pixel goes through the
 * bounds check in IndexOf, so a crop or paste that reaches outside throws. Patterns depend only on
 * size and seed, which makes a failure repeatable.
 */
#include "tests/support/scene/picture.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zeltest {
namespace {

// The largest difference of any one channel, alpha included, not a sum; the tolerance therefore
// applies to each channel by itself.
int Distance(const Pixel& left, const Pixel& right) {
    return std::max({std::abs(left.b - right.b), std::abs(left.g - right.g), std::abs(left.r - right.r),
                     std::abs(left.a - right.a)});
}

}  // namespace

Picture Picture::Solid(int width, int height, Pixel colour) {
    Picture picture;
    picture.m_nWidth = width;
    picture.m_nHeight = height;
    picture.m_Pixels.assign(static_cast<size_t>(width) * height, colour);
    return picture;
}

Picture Picture::Pattern(int width, int height, uint32_t seed) {
    Picture picture = Solid(width, height, kBlack);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint32_t hue = 0;
        for (int x = 0; x < width; ++x) {
            // One hue serves two neighbours, while the brightness below is drawn for each pixel.
            if (x % 2 == 0) {
                hue = random();
            }
            const uint32_t brightness = 16 + random() % 96;
            // The brightness is 16 to 111 and the hue adds 0 to 127, so a channel ends between 16
            // and 238. Nothing wraps or is clipped, which would change the colour as well as the
            // brightness.
            const auto channel = [&](int shift) { return static_cast<uint8_t>(brightness + (hue >> shift) % 128); };
            picture.At(x, y) = {channel(0), channel(8), channel(16), 255};
        }
    }
    return picture;
}

Picture Picture::TranslucentPattern(int width, int height, uint32_t seed) {
    Picture picture = Pattern(width, height, seed);
    // The inverted seed gives the alpha a sequence of its own, not the one that has just made the
    // colours.
    std::mt19937 random(~seed);
    for (int y = 0; y < height; ++y) {
        uint8_t alpha = 0;
        for (int x = 0; x < width; ++x) {
            if (x % 2 == 0) {
                // Draws from 0 to 319 become -32 to 287 before the clamp, so 33 of the 320 values
                // give 0 and another 33 give 255. Fully clear and fully opaque pairs thus turn up
                // often.
                alpha = static_cast<uint8_t>(std::clamp(static_cast<int>(random() % 320) - 32, 0, 255));
            }
            picture.At(x, y).a = alpha;
        }
    }
    return picture;
}

Picture Picture::Crop(const Rect& rect) const {
    Picture part = Solid(rect.Width(), rect.Height(), kClear);
    for (int y = 0; y < part.m_nHeight; ++y) {
        for (int x = 0; x < part.m_nWidth; ++x) {
            part.At(x, y) = At(rect.x0 + x, rect.y0 + y);
        }
    }
    return part;
}

// The other picture has to fit as a whole, or At throws. Its pixels replace those below, alpha
// included; nothing is blended.
Picture Picture::With(const Picture& other, int x, int y) const {
    Picture result = *this;
    for (int row = 0; row < other.m_nHeight; ++row) {
        for (int column = 0; column < other.m_nWidth; ++column) {
            result.At(x + column, y + row) = other.At(column, row);
        }
    }
    return result;
}

size_t Picture::IndexOf(int x, int y) const {
    // Checked per axis, because a column too far would otherwise land in the next line: in a
    // picture 64 wide, (64, 0) would yield index 64, which is (0, 1).
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) {
        throw std::out_of_range("No pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") in a picture of " +
                                std::to_string(m_nWidth) + " by " + std::to_string(m_nHeight));
    }
    return static_cast<size_t>(y) * m_nWidth + x;
}

std::string DescribeDifference(const Picture& actual, const Picture& expected, int tolerance) {
    std::ostringstream text;
    if (actual.Bounds() != expected.Bounds()) {
        text << "the picture spans " << actual.Bounds() << ", not " << expected.Bounds();
        return text.str();
    }
    int count = 0;
    // Starts inside out, so the first pixel that is off sets all four edges. With pixels off at
    // (5, 2) and (3, 7) it ends as (3, 2, 6, 8).
    Rect area{actual.Width(), actual.Height(), 0, 0};
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            if (Distance(actual.At(x, y), expected.At(x, y)) <= tolerance) {
                continue;
            }
            // Only the first such pixel is spelled out; the rest go into the count and the area.
            if (count++ == 0) {
                text << "pixel (" << x << ", " << y << ") is " << actual.At(x, y) << ", not " << expected.At(x, y);
            }
            // Lines are visited downwards, so the latest y + 1 is already the largest.
            area = {std::min(area.x0, x), std::min(area.y0, y), std::max(area.x1, x + 1), y + 1};
        }
    }
    if (count > 0) {
        text << "; " << count << " pixels within " << area << " are off by more than " << tolerance;
    }
    return text.str();
}

std::ostream& operator<<(std::ostream& stream, const Pixel& pixel) {
    // The plus signs promote the bytes to int; without them the stream would print characters.
    return stream << "BGRA(" << +pixel.b << ", " << +pixel.g << ", " << +pixel.r << ", " << +pixel.a << ")";
}

std::ostream& operator<<(std::ostream& stream, const Rect& rect) {
    return stream << "(" << rect.x0 << ", " << rect.y0 << ", " << rect.x1 << ", " << rect.y1 << ")";
}

}  // namespace zeltest
