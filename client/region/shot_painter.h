#pragma once

#include <cstddef>
#include <optional>

#include "client/region/shot_geometry.h"
#include "framework/com_ptr.h"
#include "framework/pixel_types.h"
#include "interfaces/image_interfaces.h"

namespace zeltv {

// A picture by its top line as seen. The type is never a flipped one: such a picture has a negative step.
template <class Byte>
struct UprightPicture {
    Byte* top;
    LONG step;
    CTitleShotDataType type;

    Byte* Line(LONG row) const { return top + ptrdiff_t{row} * step; }
};

using PictureToPaint = UprightPicture<const BYTE>;
using QueuedPicture = UprightPicture<BYTE>;

// An application's picture, as it describes it to AddShot.
struct CallerPicture {
    CTitleShotDataType type;
    const BYTE* data;
    ULONG cb;
    LONG stride;
    LONG dy;

    // None for a type that cannot be read, and for a picture that is shorter than the part to be copied.
    std::optional<PictureToPaint> Open(const ShotGeometry& geometry) const;
};

// The YUV types whose pixels fill whole bytes.
inline bool IsPlainYuv(CTitleShotDataType type) {
    return zel::IsYuv(type) && type != TitleShotDataType_Zel10;
}

// Whether a shot of this type can be painted in the layout that the server reads.
inline bool CanPaint(CTitleShotDataType type) {
    return IsPlainYuv(type) || type == TitleShotDataType_BGRA || type == TitleShotDataType_BGR ||
           type == TitleShotDataType_BGRA_Flipped;
}

// Paints an application's picture and its borders into queue space, each byte once. It owns a region's two image
// components and needs no lock.
class CShotPainter {
public:
    HRESULT Create();
    void Release();

    HRESULT Paint(BYTE* space, CTitleShotDataType type, const PictureToPaint& source,
                  const ShotGeometry& geometry) const;

private:
    HRESULT ConvertPicture(const QueuedPicture& shot, const PictureToPaint& source, const ShotGeometry& geometry) const;
    void PaintBorders(const QueuedPicture& shot, const ShotGeometry& geometry) const;
    void FillBlack(const QueuedPicture& shot, LONG row, LONG column, LONG pixels) const;

    zel::ZelComPtr<IZelCopyMemory> m_pCopyMemory;
    zel::ZelComPtr<IZelConvertImage> m_pConvertImage;
};

}  // namespace zeltv
