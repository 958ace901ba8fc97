#pragma once

#include <windows.h>

namespace zeltv {

inline constexpr LONG kBgraBytes = 4;
inline constexpr LONG kFieldCount = 2;
inline constexpr LONG kOpaque = 255;

struct Size {
    LONG width = 0;
    LONG height = 0;

    bool operator==(const Size&) const = default;
};

// Right and bottom are exclusive.
struct Rect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    static Rect Of(Size size) { return {0, 0, size.width, size.height}; }

    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    Size Extent() const { return {Width(), Height()}; }
    bool IsEmpty() const { return left >= right || top >= bottom; }

    bool Meets(const Rect& other) const {
        return left < other.right && right > other.left && top < other.bottom && bottom > other.top;
    }

    bool Contains(const Rect& other) const {
        return left <= other.left && other.right <= right && top <= other.top && other.bottom <= bottom;
    }

    // A pixel operation on a field takes every second line from top + field, and half the height of them. This is the
    // rectangle that makes it take exactly this one's lines of that parity. With even edges, it is this one.
    Rect ForField(LONG field) const {
        const LONG firstLine = top + ((top ^ field) & 1);
        const LONG lines = (bottom - firstLine + 1) / 2;
        return {left, firstLine - field, right, firstLine - field + 2 * lines};
    }

    bool operator==(const Rect&) const = default;
};

// The sizes of the composed frame and of the picture that the device puts out.
struct FrameGeometry {
    Size frame;
    Size device;

    bool DeviceSizeDiffers() const { return frame != device; }
    bool operator==(const FrameGeometry&) const = default;
};

}  // namespace zeltv
