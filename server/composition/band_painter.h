#pragma once

#include "server/composition/band_workers.h"
#include "server/composition/canvas.h"
#include "server/composition/cell_mixer.h"
#include "server/composition/composition_plan.h"

namespace zeltv {

// How one frame is to be composed. The caller keeps the interfaces alive.
struct CompositionOrder {
    IZelTitleRenderHelper_2* operations = nullptr;
    bool intoOwnFrame = true;                          // Otherwise the operations are the board's, with its own frame.
    IZelTitleRenderHelper_6* workerBracket = nullptr;  // Told when band 1's thread begins and ends its work.
    IZelTitleRenderHelper_7* cellSink = nullptr;       // Takes the cells one by one instead of a whole frame.
    CTitleShotDataType frameType = TitleShotDataType_BGRA;  // Another type only for a cell sink.
    bool straightAlpha = false;
    bool deviceFrameDue = false;
    bool redraw = false;
    // Workers take the priority of the thread that starts them, so only the board's frame thread may.
    bool fromFrameCall = false;
};

// Turns the cells of a band into pixel operations, for one frame. Bands share no cell, so they run side by side without
// a lock. The results of the board's and the pixel operations' calls are of no use to it: the frame goes out anyway.
class CBandPainter final : public IBandJob {
public:
    CBandPainter(CCompositionPlan& plan, const CompositionOrder& order, const ImageComponents& image,
                 const Canvas& frame);

    // Whether the plan's cells are kept with straight alpha. When the frame is scaled, only the device frame is.
    static bool CellsAreStraight(const CCompositionPlan& plan, const CompositionOrder& order);

    // False when at most one band has anything to draw and no helper of the board expects a call from their threads.
    // Waking a worker and waiting for it would then only cost time.
    bool NeedsWorkers(std::span<const Rect> bands) const;
    void RunBandJob(size_t bandIndex, const Rect& band) override;

private:
    using LayerOperation = decltype(&IZelTitleRenderHelper_2::CopyRect);

    void ComposeWholeCells(const Rect& band);
    void ComposeBand(const Rect& band, LONG field);
    void ComposeCell(const CCompositionCell& cell, LONG field) const;
    void HandOverCell(const CCompositionCell& cell, LONG field) const;
    void ComposeLayers(const CCompositionCell& cell, LONG field) const;
    void ComposeLayersConverted(const CCompositionCell& cell, LONG field) const;
    void Draw(LayerOperation operation, const CCompositionCell& cell, const Layer& layer, LONG field) const;
    void ComposeDeviceField(LONG field) const;
    bool IsDeviceFrameDue() const;
    bool BypassesFrame(const CCompositionCell& cell, LONG field) const;

    CCompositionPlan& m_Plan;
    const CompositionOrder& m_Order;
    IZelTitleRenderHelper_2& m_Operations;
    Canvas m_Frame;
    bool m_bStraightCells;
    CCellMixer m_CellMixer;
};

}  // namespace zeltv
