/*
 * Connects a client target to a board, either directly within the process or through a published
 * class identifier, and creates regions on it. Each region is handed back wrapped in a Region, and
 * every failed call throws.
 */
#include "tests/support/scene/client.h"

namespace zeltest {

Client::Client(const Board& board) {
    Require(m_pTarget->ConnectPearTarget(board.Target()), "ConnectPearTarget");
}

Client::Client(CLSID manager) {
    Require(m_pTarget->ConnectLocalHost(&manager, 0), "ConnectLocalHost");
}

Region Client::CreateRegion(LONGLONG queueBytes) const {
    zel::ZelComPtr<IUnknown> region;
    LONGLONG granted = 0;
    // The amount granted is not compared with the amount asked for.
    Require(As<IZelTitleSurface2>()->CreateTitleRectRegion(nullptr, queueBytes, queueBytes, &granted, region.Put()),
            "CreateTitleRectRegion");
    return Region(region.Get());
}

Region Client::AddRegion(const Rect& rect, LONG z, std::optional<LONGLONG> queueBytes) const {
    constexpr LONGLONG kShots = 8;
    // The product starts in 64 bits, so large regions do not overflow. A region of 64 by 48 takes
    // 12288 bytes a shot, and its queue 1048576 + 8 * 12288 = 1146880.
    const LONGLONG shotBytes = LONGLONG{sizeof(Pixel)} * rect.Width() * rect.Height();
    const Region region = CreateRegion(queueBytes.value_or(kQueueBytes + kShots * shotBytes));
    region.Place(rect);
    region.SetDepth(z);
    region.SetAlpha(255);
    // Activated last, so that the region goes on air with its place, depth and alpha already set.
    region.Activate();
    return region;
}

Region Client::CreateBackground(const std::wstring& name, LONG z, ULONG flags, LONG framesInQueue) const {
    zel::ZelComPtr<IUnknown> region;
    Require(As<IZelTitleSurfaceBackground>()->CreateTitleBackgroundRegion(Bstr(name), z, flags, framesInQueue,
                                                                          region.Put()),
            "CreateTitleBackgroundRegion");
    return Region(region.Get());
}

}  // namespace zeltest
