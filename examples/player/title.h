#pragma once

#include <functional>

#include "examples/common/calls.h"

namespace example {

// Where a title lies in the frame, and what its queue must hold.
struct TitleLayout {
    POINT corner;
    SIZE size;
    LONG depth;
    CTitleShotDataType pixelType;
    LONG queuedShots;
};

// One region of the target. It leaves the air when this object goes.
class CTitle {
public:
    CTitle(IZelTitleSurface& surface, const TitleLayout& layout);

    // Has the picture of a local shot painted straight into the queue. It stays on air until a later one is due.
    void AddShot(LONG shot, const std::function<void(BYTE*)>& paint);
    void FadeIn(LONG fromShot, LONG toShot);
    // Local shot 0 falls on this global shot.
    void StartAt(LONG globalShot);

    // The region's clock. Reading it makes no call to the board.
    CRegionInfo Now() const;
    const zel::ZelComPtr<IZelTitleRegion>& Region() const { return m_pRegion; }

private:
    void Set(int fields, CRegionInfo& info);

    TitleLayout m_Layout;
    LONG m_nShotBytes;
    zel::ZelComPtr<IZelTitleRegion> m_pRegion;
};

}  // namespace example
