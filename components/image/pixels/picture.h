/*
 * Describes a picture by address, size, step and layout, and works out byte counts per layout; no
 * pixels are owned or copied.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelimg {

// The layouts that interfaces/image.idl describes.
enum class Format { kBgra, kBgr, kUyvy, kYuy2, kY210, kY216, kZel10 };

constexpr bool IsRgb(Format format) {
    return format == Format::kBgra || format == Format::kBgr;
}

constexpr std::ptrdiff_t PairBytes(Format format) {
    switch (format) {
    case Format::kUyvy:
    case Format::kYuy2:
        return 4;
    case Format::kZel10:
        return 5;
    case Format::kBgr:
        return 6;
    default:
        return 8;
    }
}

// For kZel10 an odd width rounds down: 3 pixels give 5 * 3 / 2 = 7 bytes.
constexpr std::ptrdiff_t LineBytes(Format format, std::ptrdiff_t width) {
    return PairBytes(format) * width / 2;
}

// A rectangle of pixels in the caller's memory.
template <typename Byte>
struct Picture {
    Byte* data;
    int width;
    int height;
    std::ptrdiff_t step;
    Format format;

    Byte* Line(int y) const { return data + y * step; }
    // Starts at the last line and negates the step. With height 3 and step 16, data moves on by
    // 32.
    Picture UpsideDown() const { return {Line(height - 1), width, height, -step, format}; }
};

using Destination = Picture<std::uint8_t>;
using Source = Picture<const std::uint8_t>;

}  // namespace zelimg
