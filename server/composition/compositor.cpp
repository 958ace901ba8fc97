#include "server/composition/compositor.h"

#include "framework/result.h"

namespace zeltv {

void CCompositor::OnFormatChanged() {
    m_Workers.Stop();
    m_Buffers.Reset(m_Format.Geometry());
    m_Plan.SetGeometry(m_Format.Geometry());
    m_bWentOutInCells = false;
}

void CCompositor::OnLayoutPropertyChanged() {
    if (!m_Format.IsSet()) {
        return;
    }
    const FrameGeometry geometry = m_Format.Geometry();
    if (geometry.DeviceSizeDiffers() != m_Plan.Geometry().DeviceSizeDiffers()) {
        m_Workers.Stop();
    }
    if (geometry != m_Plan.Geometry()) {
        m_Buffers.Reset(geometry);
    }
    m_Plan.SetGeometry(geometry);
}

HRESULT CCompositor::ComposeFrame(CompositionOrder order) {
    std::shared_ptr<CFrames> frames;
    if (order.intoOwnFrame || order.cellSink != nullptr) {
        ZEL_RETURN_IF_NOT_OK(m_Buffers.Acquire(frames));
    }

    const FrameGeometry geometry = m_Plan.Geometry();
    if (!m_Workers.IsStarted() && order.fromFrameCall) {
        m_Workers.Start(geometry.frame, CBandWorkers::CountFor(geometry, m_Format.FrameRate(),
                                                               m_Properties.TargetFrameBytesPerPixel()));
    }
    // Without workers the calling thread draws it all, and the next frame tries to start them again.
    const Rect wholeFrame = Rect::Of(geometry.frame);
    m_Plan.SplitInto(m_Workers.IsStarted() ? m_Workers.Bands() : std::span(&wholeFrame, 1));

    MarkWhatIsStale(order);
    CBandPainter painter(m_Plan, order, m_Image, frames ? frames->Composition() : Canvas{});
    RunBands(painter, order.cellSink, wholeFrame);
    m_Plan.SetFullRedraw(false);
    m_bWentOutInCells = order.cellSink != nullptr;
    return S_OK;
}

void CCompositor::MarkWhatIsStale(CompositionOrder& order) {
    const FrameContents contents{order.intoOwnFrame, CBandPainter::CellsAreStraight(m_Plan, order), order.frameType};
    if (order.redraw || m_Plan.NeedsFullRedraw() || contents != m_Contents) {
        for (CCompositionCell& cell : m_Plan.Cells()) {
            cell.SetStale(true);
        }
        order.deviceFrameDue = true;
    }
    m_Contents = contents;
}

void CCompositor::RunBands(CBandPainter& painter, IZelTitleRenderHelper_7* cellSink, const Rect& wholeFrame) {
    if (cellSink != nullptr) {
        cellSink->BeginShot();
    }
    if (m_Workers.IsStarted() && painter.NeedsWorkers(m_Workers.Bands())) {
        m_Workers.Run(painter);
    } else {
        painter.RunBandJob(0, wholeFrame);
    }
    if (cellSink != nullptr) {
        cellSink->EndShot();
    }
}

}  // namespace zeltv
