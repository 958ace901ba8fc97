#include "client/region/shot_painter.h"

#include <cstring>
#include <limits>

#include "framework/component_loader.h"
#include "framework/pixel_types.h"

namespace zeltv {
namespace {

// One black pixel, as a little-endian number.
constexpr USHORT kBlackUyvy = 0x1080;
constexpr USHORT kBlackYuy2 = 0x8010;
constexpr ULONG kBlackDeepYuv = 0x80001000;
constexpr ULONG kTransparent = 0;

constexpr ULONG kColourBits = 0x00FFFFFF;
constexpr ULONG kTenBitWords = 0xFFC0FFC0;

ULONG BlackOf(CTitleShotDataType type) {
    switch (type) {
    case TitleShotDataType_UYVY:
    case TitleShotDataType_UYVY_HD:
        return kBlackUyvy;
    case TitleShotDataType_YUY2:
    case TitleShotDataType_YUY2_HD:
        return kBlackYuy2;
    case TitleShotDataType_Y210:
    case TitleShotDataType_Y216:
        return kBlackDeepYuv;
    default:
        return kTransparent;
    }
}

BYTE* PixelAt(const QueuedPicture& shot, LONG row, LONG column) {
    return shot.Line(row) + ptrdiff_t{column} * zel::GetDataTypeBytesPerPixel(shot.type);
}

// The average of the samples packed in two words, rounded down. lowestBits has the lowest bit of each sample set.
constexpr ULONG Average(ULONG a, ULONG b, ULONG lowestBits) {
    return (a & b) + (((a ^ b) & ~lowestBits) >> 1U);
}

// Four bytes of picture, halfway to the border.
ULONG Softened(ULONG bytes, CTitleShotDataType type) {
    switch (type) {
    case TitleShotDataType_BGRA:
        return (bytes & kColourBits) | (bytes >> 25U << 24U);
    case TitleShotDataType_Y210:
        return Average(bytes, kBlackDeepYuv, 0x00010001) & kTenBitWords;
    case TitleShotDataType_Y216:
        return Average(bytes, kBlackDeepYuv, 0x00010001);
    default:
        return Average(bytes, BlackOf(type) * 0x00010001, 0x01010101);
    }
}

// A hard horizontal edge flickers on an interlaced display, so the border line next to the picture fades it out.
void PaintSoftEdge(const QueuedPicture& shot, LONG edgeRow, LONG pictureRow, const ShotGeometry& geometry) {
    const BYTE* const picture = PixelAt(shot, pictureRow, geometry.offX);
    BYTE* const edge = PixelAt(shot, edgeRow, geometry.offX);
    const size_t size = static_cast<size_t>(geometry.copyW) * zel::GetDataTypeBytesPerPixel(shot.type);
    for (size_t offset = 0; offset + sizeof(ULONG) <= size; offset += sizeof(ULONG)) {
        ULONG bytes = 0;
        std::memcpy(&bytes, picture + offset, sizeof(bytes));
        bytes = Softened(bytes, shot.type);
        std::memcpy(edge + offset, &bytes, sizeof(bytes));
    }
}

template <class Byte>
UprightPicture<Byte> UpsideDown(const UprightPicture<Byte>& picture, LONG rows) {
    return {picture.Line(rows - 1), -picture.step, picture.type};
}

}  // namespace

std::optional<PictureToPaint> CallerPicture::Open(const ShotGeometry& geometry) const {
    const bool flipped = type == TitleShotDataType_BGRA_Flipped || type == TitleShotDataType_BGR_Flipped;
    PictureToPaint picture{data, stride, type};
    if (flipped) {
        picture.type = type == TitleShotDataType_BGRA_Flipped ? TitleShotDataType_BGRA : TitleShotDataType_BGR;
    }
    if (!CanPaint(picture.type) || stride == std::numeric_limits<LONG>::min()) {
        return std::nullopt;
    }
    // A size of 0 says nothing, and none can describe the lines that a negative stride puts before the address.
    if (cb != 0 && stride >= 0) {
        const LONGLONG lastRow = (flipped ? dy : geometry.copyH) - 1;
        if (lastRow * stride + LONGLONG{geometry.copyW} * zel::GetDataTypeBytesPerPixel(picture.type) > cb) {
            return std::nullopt;
        }
    }
    return flipped ? UpsideDown(picture, dy) : picture;
}

HRESULT CShotPainter::Create() {
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pCopyMemory, zelimg::CLINFO_CopyMemory.clsid));
    return zel::CreateFromDllByClsid(m_pConvertImage, zelimg::CLINFO_ConvertImage.clsid);
}

void CShotPainter::Release() {
    m_pConvertImage.Release();
    m_pCopyMemory.Release();
}

HRESULT CShotPainter::Paint(BYTE* space, CTitleShotDataType type, const PictureToPaint& source,
                            const ShotGeometry& geometry) const {
    if (geometry.width == 0 || geometry.height == 0) {
        return S_OK;
    }
    QueuedPicture shot{space, geometry.width * zel::GetDataTypeBytesPerPixel(type), type};
    if (type == TitleShotDataType_BGRA_Flipped) {
        shot.type = TitleShotDataType_BGRA;
        shot = UpsideDown(shot, geometry.height);
    }
    ZEL_RETURN_IF_FAILED(ConvertPicture(shot, source, geometry));
    PaintBorders(shot, geometry);
    return S_OK;
}

HRESULT CShotPainter::ConvertPicture(const QueuedPicture& shot, const PictureToPaint& source,
                                     const ShotGeometry& geometry) const {
    // The converter reverses the rows between RGB and YUV.
    const PictureToPaint from =
        zel::IsYuv(source.type) == zel::IsYuv(shot.type) ? source : UpsideDown(source, geometry.copyH);
    return m_pConvertImage->Convert(PixelAt(shot, geometry.offY, geometry.offX), from.top, geometry.copyW,
                                    geometry.copyH, shot.step, from.step, zel::GetDataTypeConvertFormat(shot.type),
                                    zel::GetDataTypeConvertFormat(from.type));
}

void CShotPainter::PaintBorders(const QueuedPicture& shot, const ShotGeometry& geometry) const {
    const LONG pictureEnd = geometry.offY + geometry.copyH;
    LONG firstRow = geometry.offY;
    LONG endRow = pictureEnd;
    if (geometry.offY > 1) {
        PaintSoftEdge(shot, --firstRow, geometry.offY, geometry);
    }
    if (geometry.bottomRows > 1) {
        PaintSoftEdge(shot, endRow++, pictureEnd - 1, geometry);
    }
    for (LONG row = 0; row < geometry.height; ++row) {
        if (row < firstRow || row >= endRow) {
            FillBlack(shot, row, 0, geometry.width);
        } else {
            FillBlack(shot, row, 0, geometry.offX);
            FillBlack(shot, row, geometry.offX + geometry.copyW, geometry.rightCols);
        }
    }
}

void CShotPainter::FillBlack(const QueuedPicture& shot, LONG row, LONG column, LONG pixels) const {
    if (pixels == 0) {
        return;
    }
    BYTE* const first = PixelAt(shot, row, column);
    const LONG bytesPerPixel = zel::GetDataTypeBytesPerPixel(shot.type);
    if (bytesPerPixel == sizeof(USHORT)) {
        m_pCopyMemory->Fill16(first, pixels, static_cast<USHORT>(BlackOf(shot.type)));
    } else if (bytesPerPixel == sizeof(ULONG)) {
        m_pCopyMemory->Fill32(first, pixels, BlackOf(shot.type));
    } else {
        m_pCopyMemory->Zero(first, pixels * bytesPerPixel);
    }
}

}  // namespace zeltv
