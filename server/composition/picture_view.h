#pragma once

#include <cstdint>

#include "interfaces/title_interfaces.h"
#include "server/composition/geometry.h"

namespace zeltv {

// Bytes per pixel as a fraction, because Zel10 packs two pixels into five bytes.
struct PixelPacking {
    LONG m_nBytesNum = 0;  // 0 for a type that cannot be shown.
    LONG m_nBytesDen = 1;

    static PixelPacking Of(CTitleShotDataType type);
    int64_t Bytes(LONG pixels) const { return int64_t{m_nBytesNum} * pixels / m_nBytesDen; }
};

// A picture in somebody else's memory, upright, as two fields: field 0 is the even lines and field 1 the odd ones.
// Without addresses there is no picture.
struct PictureView {
    BYTE* m_pField0 = nullptr;
    BYTE* m_pField1 = nullptr;
    LONG m_nFieldStride = 0;  // From one line of a field to its next; negative for a picture stored bottom-up.
    LONG m_nShotDX = 0;
    LONG m_nShotDY = 0;
    LONG m_nShotBytes = 0;
    CTitleShotDataType m_nShotDataType = TitleShotDataType_BGRA;

    // Lines that follow each other without padding. No picture unless the type can be shown and the lines fit in cb.
    static PictureView OfLines(BYTE* data, ULONG cb, Size size, CTitleShotDataType type);
    // Two fields that may lie anywhere. No picture unless both are given and the type can be shown.
    static PictureView OfFields(BYTE* field0, BYTE* field1, LONG stride, Size size, CTitleShotDataType type);

    explicit operator bool() const { return m_pField0 != nullptr; }
    bool Holds(Size size) const { return m_nShotDX >= size.width && m_nShotDY >= size.height; }
    bool IsInterleaved() const { return m_pField1 - m_pField0 == m_nFieldStride / 2 && m_nFieldStride % 2 == 0; }

    BYTE* Line(LONG y) const { return (y % 2 == 0 ? m_pField0 : m_pField1) + ptrdiff_t{y / 2} * m_nFieldStride; }
    int64_t Bytes(LONG pixels) const { return PixelPacking::Of(m_nShotDataType).Bytes(pixels); }
};

}  // namespace zeltv
