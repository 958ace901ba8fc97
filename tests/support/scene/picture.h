#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zeltest {

// In the byte order of a frame.
struct Pixel {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;

    bool operator==(const Pixel&) const = default;
};

inline constexpr Pixel kClear{0, 0, 0, 0};
inline constexpr Pixel kBlack{0, 0, 0, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kRed{0, 0, 255, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{255, 0, 0, 255};

// It excludes x1 and y1.
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    bool operator==(const Rect&) const = default;
};

// A picture as it is seen: BGRA, top line first.
class Picture {
public:
    Picture() = default;

    static Picture Solid(int width, int height, Pixel colour);
    // Opaque noise, so that no shift, flip or swap of fields goes unnoticed. The two pixels of a pair differ in
    // brightness only, which lets the picture survive the 4:2:2 types.
    static Picture Pattern(int width, int height, uint32_t seed = 1);
    // The same with an alpha of its own in every pair, 0 and 255 among them.
    static Picture TranslucentPattern(int width, int height, uint32_t seed = 1);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    Rect Bounds() const { return {0, 0, m_nWidth, m_nHeight}; }

    // They throw outside the picture.
    Pixel& At(int x, int y) { return m_Pixels[IndexOf(x, y)]; }
    const Pixel& At(int x, int y) const { return m_Pixels[IndexOf(x, y)]; }

    Picture Crop(const Rect& rect) const;
    // A copy with another picture pasted in, its top left corner at (x, y).
    Picture With(const Picture& other, int x, int y) const;

private:
    size_t IndexOf(int x, int y) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<Pixel> m_Pixels;
};

// Empty when the sizes are equal and no channel is further off than the tolerance.
std::string DescribeDifference(const Picture& actual, const Picture& expected, int tolerance);

std::ostream& operator<<(std::ostream& stream, const Pixel& pixel);
std::ostream& operator<<(std::ostream& stream, const Rect& rect);

}  // namespace zeltest
