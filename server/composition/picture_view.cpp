#include "server/composition/picture_view.h"

#include <algorithm>
#include <climits>

namespace zeltv {
namespace {

// A bottom-up picture is addressed from its last line with a negative step, and is then like any other.
PictureView Upright(const PictureView& stored) {
    const CTitleShotDataType type = stored.m_nShotDataType;
    if (type != TitleShotDataType_BGRA_Flipped && type != TitleShotDataType_BGR_Flipped) {
        return stored;
    }
    PictureView upright = stored;
    upright.m_nShotDataType = type == TitleShotDataType_BGRA_Flipped ? TitleShotDataType_BGRA : TitleShotDataType_BGR;
    upright.m_pField0 = stored.Line(stored.m_nShotDY - 1);
    upright.m_pField1 = stored.Line(std::max<LONG>(stored.m_nShotDY - 2, 0));
    upright.m_nFieldStride = -stored.m_nFieldStride;
    return upright;
}

bool CanBeShown(Size size, CTitleShotDataType type) {
    return size.width > 0 && size.height > 0 && PixelPacking::Of(type).m_nBytesNum != 0;
}

}  // namespace

PixelPacking PixelPacking::Of(CTitleShotDataType type) {
    switch (type) {
    case TitleShotDataType_BGRA:
    case TitleShotDataType_BGRA_Flipped:
    case TitleShotDataType_Y210:
    case TitleShotDataType_Y216:
        return {4, 1};
    case TitleShotDataType_BGR:
    case TitleShotDataType_BGR_Flipped:
        return {3, 1};
    case TitleShotDataType_UYVY:
    case TitleShotDataType_YUY2:
    case TitleShotDataType_UYVY_HD:
    case TitleShotDataType_YUY2_HD:
        return {2, 1};
    case TitleShotDataType_Zel10:
        return {5, 2};
    default:
        return {};
    }
}

PictureView PictureView::OfLines(BYTE* data, ULONG cb, Size size, CTitleShotDataType type) {
    const int64_t line = PixelPacking::Of(type).Bytes(size.width);
    const auto bytes = static_cast<LONG>(std::min<ULONG>(cb, LONG_MAX));
    if (!CanBeShown(size, type) || line > LONG_MAX / 2 || line * size.height > bytes) {
        return {};
    }
    return Upright({data, data + line, static_cast<LONG>(2 * line), size.width, size.height, bytes, type});
}

PictureView PictureView::OfFields(BYTE* field0, BYTE* field1, LONG stride, Size size, CTitleShotDataType type) {
    if (!CanBeShown(size, type) || field0 == nullptr || field1 == nullptr) {
        return {};
    }
    const auto bytes = static_cast<LONG>(int64_t{size.height} * stride / 2);
    return Upright({field0, field1, stride, size.width, size.height, bytes, type});
}

}  // namespace zeltv
