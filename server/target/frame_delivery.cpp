/*
 * Chooses between three ways out for a frame: cells sent to a sink, one region's own picture, or a
 * composed frame. The helpers and the kind of alpha come first, then Decide, which stores its
 * findings in members that the queries and TakeOrder read. Decide has to follow TakeHelpers,
 * because the pass-through test looks for m_pRenderHelper5.
 */
#include "server/target/frame_delivery.h"

#include <algorithm>

#include "server/composition/pixel_operations.h"

namespace zeltv {

void CFrameDelivery::TakeHelpers(IUnknown* helpers) {
    m_pRenderHelper5 = zel::ZelComPtr<IZelTitleRenderHelper_5>(helpers);
    m_pRenderHelper6 = zel::ZelComPtr<IZelTitleRenderHelper_6>(helpers);
    m_pRenderHelper7 = zel::ZelComPtr<IZelTitleRenderHelper_7>(helpers);
}

void CFrameDelivery::AskKindOfAlpha(IUnknown* helpers) {
    if (const zel::ZelComPtr<IZelTitleRenderHelper_3> board{helpers}) {
        board->GetNoPremult(&m_bStraightAlpha);
    }
}

void CFrameDelivery::Decide(bool redraw) {
    // An opaque frame is the same with either kind of alpha, and premultiplied costs less.
    if (m_Plan.TargetCell().IsOpaque()) {
        m_bStraightAlpha = 0;
    }
    const bool straight = m_bStraightAlpha != 0;
    // The exchange stands first, because || stops at the first true term and could otherwise skip
    // the update of m_bWasStraight.
    const bool changed = std::exchange(m_bWasStraight, straight) != straight || redraw || m_Plan.CellsChanged() ||
                         m_Plan.DeviceCell().HasChanged() || m_Plan.NeedsFullRedraw();
    // With kFramesAfterChange at 2, a change gives 2 and quiet frames then give 1 and 0, so this
    // counter makes two frames due.
    m_nKeepDelivering = changed ? kFramesAfterChange : std::max<LONG>(m_nKeepDelivering - 1, 0);
    m_bDeviceFrameStale |= m_nKeepDelivering > 0;
    m_bPassThrough = CanPassThrough();
}

bool CFrameDelivery::GoesOutInCells() const {
    return m_pRenderHelper7 && m_Properties.IsOn(ZelServerTargetProperty_CellSinkComposition);
}

bool CFrameDelivery::IsFrameDue() const {
    return m_nKeepDelivering > 0 || m_Properties.IsOn(ZelServerTargetProperty_DeliverEveryFrame);
}

const Layer* CFrameDelivery::PassThroughLayer() const {
    const auto layers = m_Plan.TargetCell().Layers();
    return m_bPassThrough && !layers.empty() ? layers.front() : nullptr;
}

// Meant for the layer from PassThroughLayer while the helpers are still held, since CanPassThrough
// has made sure of m_pRenderHelper5.
HRESULT CFrameDelivery::PutDirectShot(const Layer& layer) const {
    const CCompositionCell& frame = m_Plan.TargetCell();
    return m_pRenderHelper5->PutDirectShot(frame.GetLayerAddress(layer, 0), frame.GetLayerAddress(layer, 1),
                                           layer.picture.m_nFieldStride, layer.picture.m_nShotDataType);
}

CompositionOrder CFrameDelivery::WholeFrameOrder(IZelTitleRenderHelper_2* operations) const {
    return {.operations = operations, .straightAlpha = m_bStraightAlpha != 0, .deviceFrameDue = true};
}

CompositionOrder CFrameDelivery::TakeOrder(IZelTitleRenderHelper_2* operations) {
    CompositionOrder order = WholeFrameOrder(operations);
    order.workerBracket = m_pRenderHelper6.Get();
    order.fromFrameCall = true;
    if (!GoesOutInCells()) {
        // Reading clears the flag, so a second order has deviceFrameDue false until Decide sets
        // the flag again. Orders that go out in cells do not touch it, which leaves it for the
        // first order that does not.
        order.deviceFrameDue = std::exchange(m_bDeviceFrameStale, false);
        return order;
    }
    order.cellSink = m_pRenderHelper7.Get();
    // Where the frame cannot be converted, the cells go out as BGRA and say so.
    const CTitleShotDataType frameType = m_Properties.TargetFrameDataType();
    if (m_Properties.IsOn(ZelServerTargetProperty_CellSinkConversion) && m_Image.m_pMixerConvert &&
        CanConvertFrameTo(frameType)) {
        order.frameType = frameType;
    }
    return order;
}

bool CFrameDelivery::CanPassThrough() const {
    const auto layers = m_Plan.TargetCell().Layers();
    if (!m_pRenderHelper5 || layers.size() != 1) {
        return false;
    }
    const Layer& layer = *layers.front();
    const FrameGeometry& geometry = m_Plan.Geometry();
    // A lone 1920x1080 region fills a 1920x1080 frame and can pass, but not as BGRA or when the
    // device size differs. A background layer needs none of these tests, yet either kind needs
    // full alfa.
    const bool coversFrame = layer.rect.Extent() == geometry.frame && !geometry.DeviceSizeDiffers() &&
                             layer.picture.m_nShotDataType != TitleShotDataType_BGRA;
    return (layer.background || coversFrame) && layer.HasFullAlfa();
}

}  // namespace zeltv
