#pragma once

#include "framework/com_ptr.h"
#include "server/composition/band_painter.h"
#include "server/composition/image_components.h"
#include "server/target/target_properties.h"

namespace zeltv {

// Decides from frame to frame how the picture reaches the board: whether one is due, with which kind of alpha, and
// whether a region's own picture can stand for it. It holds the board's helpers for that, under the target's lock.
class CFrameDelivery {
public:
    CFrameDelivery(const CTargetProperties& properties, const ImageComponents& image, CCompositionPlan& plan)
        : m_Properties(properties), m_Image(image), m_Plan(plan) {}

    // They stay held after a delivered frame, so that a RenderShot2 in between composes with them too.
    void TakeHelpers(IUnknown* helpers);
    void DropHelpers() { TakeHelpers(nullptr); }
    // A board that does not say keeps the kind of alpha it had.
    void AskKindOfAlpha(IUnknown* helpers);

    // Once per frame, after the plan has been brought up to date.
    void Decide(bool redraw);

    bool GoesOutInCells() const;
    bool IsFrameDue() const;
    // The region whose own picture is the frame, if there is one.
    const Layer* PassThroughLayer() const;
    HRESULT PutDirectShot(const Layer& layer) const;

    // The order for composing the whole frame, and the one of the board's frame call, which a held cell sink turns into
    // cells.
    CompositionOrder WholeFrameOrder(IZelTitleRenderHelper_2* operations) const;
    CompositionOrder TakeOrder(IZelTitleRenderHelper_2* operations);

private:
    // After a change, the frame with it and the next one go out, which fills both buffers of a double-buffered board.
    static constexpr LONG kFramesAfterChange = 2;

    bool CanPassThrough() const;

    const CTargetProperties& m_Properties;
    const ImageComponents& m_Image;
    CCompositionPlan& m_Plan;
    zel::ZelComPtr<IZelTitleRenderHelper_5> m_pRenderHelper5;
    zel::ZelComPtr<IZelTitleRenderHelper_6> m_pRenderHelper6;
    zel::ZelComPtr<IZelTitleRenderHelper_7> m_pRenderHelper7;
    LONG m_bStraightAlpha = 0;
    bool m_bWasStraight = false;
    LONG m_nKeepDelivering = kFramesAfterChange;
    bool m_bDeviceFrameStale = true;
    bool m_bPassThrough = false;
};

}  // namespace zeltv
