/*
 * Wraps one rectangular region of the surface and the queue of shots behind it. The constructor
 * sizes the queue from the layout, creates the region and places it; AddShot then fills the queue,
 * and StartAt activates the region at a global shot. Placement and fading both go through Set, and
 * each failed call surfaces through Check.
 */
#include "examples/player/title.h"

#include "framework/pixel_types.h"

namespace example {
namespace {

constexpr LONG kOpaque = 255;
constexpr LONG kQueueTimeoutMs = 10'000;

}  // namespace

CTitle::CTitle(IZelTitleSurface& surface, const TitleLayout& layout)
    : m_Layout(layout),
      m_nShotBytes(layout.size.cx * layout.size.cy * zel::GetDataTypeBytesPerPixel(layout.pixelType)) {
    // The shot on air keeps its place in the queue.
    const LONG queueBytes = (layout.queuedShots + 1) * m_nShotBytes;
    zel::ZelComPtr<IUnknown> region;
    Check(surface.CreateTitleRectRegion(nullptr, queueBytes, queueBytes, region.Put()), "CreateTitleRectRegion");
    m_pRegion = As<IZelTitleRegion>(region);

    CRegionInfo info{};
    info.x0 = layout.corner.x;
    info.y0 = layout.corner.y;
    // The far corner is exclusive: x0 120 and a width of 400 give x1 520.
    info.x1 = info.x0 + layout.size.cx;
    info.y1 = info.y0 + layout.size.cy;
    info.z = layout.depth;
    info.alfa = kOpaque;
    Set(ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa, info);
}

void CTitle::AddShot(LONG shot, const std::function<void(BYTE*)>& paint) {
    BYTE* memory = nullptr;
    ULONG granted = 0;
    Check(m_pRegion->GetShotBuff(m_nShotBytes, m_nShotBytes, &memory, &granted, kQueueTimeoutMs), "GetShotBuff");
    // The painter writes directly into queue memory, so it must fill no more than m_nShotBytes and
    // be done before the shot is confirmed. If it throws, ConfirmShotSize is not reached.
    paint(memory);
    CTitleShotInfo info{m_Layout.pixelType, shot, m_Layout.size.cx, m_Layout.size.cy};
    Check(m_pRegion->ConfirmShotSize(0, m_nShotBytes, &info), "ConfirmShotSize");
}

void CTitle::FadeIn(LONG fromShot, LONG toShot) {
    CRegionInfo info{};
    // Replaces the opaque alpha that the constructor set.
    info.alfa = 0;
    info.ToAlfa = kOpaque;
    info.FromAlfaShot = fromShot;
    info.ToAlfaShot = toShot;
    Set(ZelTRG_Alfa | ZelTRG_ToAlfa, info);
}

void CTitle::StartAt(LONG globalShot) {
    Check(m_pRegion->SetActive(TRUE, TRUE, globalShot), "SetActive");
}

CRegionInfo CTitle::Now() const {
    CRegionInfo info{};
    Check(m_pRegion->GetParameters(&info), "GetParameters");
    return info;
}

void CTitle::Set(int fields, CRegionInfo& info) {
    CZelTitleRegionPlacementFlds refused{};
    Check(m_pRegion->SetParameters(static_cast<CZelTitleRegionPlacementFlds>(fields), &refused, &info),
          "SetParameters");
}

}  // namespace example
