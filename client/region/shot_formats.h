#pragma once

#include "client/region/shot_painter.h"

namespace zeltv {

// Which pixel types a region's shots may have. It belongs to the thread that feeds the shots.
class CShotFormats {
public:
    void SetMask(ULONG mask) { m_nVideoFormatsMask = mask; }

    // A background region's shots go to the device as they are, so they all get its type.
    void Force(CTitleShotDataType type) {
        m_nForcedDataType = type;
        m_bForceDataType = true;
    }
    bool IsForced() const { return m_bForceDataType; }
    CTitleShotDataType ForcedOr(CTitleShotDataType type) const { return m_bForceDataType ? m_nForcedDataType : type; }

    bool Accepts(CTitleShotDataType type) const { return IsInMask(type) && (!m_bForceDataType || IsPlainYuv(type)); }

    // The type in which AddShot stores a picture. One that leaves borders needs alpha for them.
    CTitleShotDataType Destination(CTitleShotDataType wanted, bool coversRegion) const {
        return ForcedOr(coversRegion && IsInMask(wanted) && CanPaint(wanted) ? wanted : TitleShotDataType_BGRA);
    }

private:
    bool IsInMask(CTitleShotDataType type) const {
        return (m_nVideoFormatsMask >> (static_cast<ULONG>(type) % 32) & 1U) != 0;
    }

    ULONG m_nVideoFormatsMask = TitleShotDataType_BGRA_m;
    CTitleShotDataType m_nForcedDataType = TitleShotDataType_BGRA;
    bool m_bForceDataType = false;
};

}  // namespace zeltv
