#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "server/composition/geometry.h"

namespace zeltv {

// Lines of pixels to draw into, in somebody else's memory.
struct Canvas {
    BYTE* pixels = nullptr;
    LONG width = 0;
    LONG rows = 0;
    LONG step = 0;

    static Canvas Packed(BYTE* bgra, Size size) { return {bgra, size.width, size.height, size.width * kBgraBytes}; }

    BYTE* Line(LONG y) const { return pixels + ptrdiff_t{y} * step; }
    Canvas BgraPart(const Rect& rect) const {
        return {Line(rect.top) + ptrdiff_t{rect.left} * kBgraBytes, rect.Width(), rect.Height(), step};
    }
    Canvas Field(LONG field) const { return {Line(field), width, rows / 2, 2 * step}; }
};

inline constexpr LONG kPixelAlignment = 64;

// Owns memory for pixels, aligned for vector code and zeroed. It throws std::bad_alloc when there is none.
class CPixelMemory {
public:
    CPixelMemory() = default;
    explicit CPixelMemory(size_t bytes) : m_pBytes(new(kAlignment) BYTE[bytes]()), m_nSize(bytes) {}

    BYTE* Data() const { return m_pBytes.get(); }
    size_t Size() const { return m_nSize; }

private:
    static constexpr std::align_val_t kAlignment{kPixelAlignment};

    struct Free {
        void operator()(BYTE* bytes) const { ::operator delete[](bytes, kAlignment); }
    };

    std::unique_ptr<BYTE, Free> m_pBytes;
    size_t m_nSize = 0;
};

}  // namespace zeltv
