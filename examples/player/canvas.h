#pragma once

#include <windows.h>

#include <span>
#include <string_view>

namespace example {

// One BGRA pixel with straight alpha, as a shot holds it.
struct Pixel {
    BYTE blue;
    BYTE green;
    BYTE red;
    BYTE alpha;
};

constexpr Pixel Rgba(BYTE red, BYTE green, BYTE blue, BYTE alpha = 255) {
    return {blue, green, red, alpha};
}

struct Font {
    int height;
    int weight;
};

// Paints in memory that it does not own, such as the space of a shot. It starts transparent, and each shape goes in
// front of what is there.
class CCanvas {
public:
    CCanvas(BYTE* memory, SIZE size);

    void FillBox(const RECT& box, int cornerRadius, Pixel colour);
    // One line, from the left of the box and centred in its height.
    void Write(const RECT& box, std::wstring_view text, Font font, Pixel colour);

private:
    void Paint(LONG x, LONG y, Pixel colour, double coverage);

    SIZE m_Size;
    std::span<Pixel> m_Pixels;
};

}  // namespace example
