#pragma once

#include "server/composition/band_painter.h"
#include "server/composition/band_workers.h"
#include "server/composition/composition_plan.h"
#include "server/composition/frame_buffers.h"
#include "server/target/target_format.h"

namespace zeltv {

// Composes the plan, band by band, and knows what the composition frame holds from one frame to the next. It owns the
// band workers and is guarded by the target's lock.
class CCompositor {
public:
    CCompositor(const CTargetFormat& format, const CTargetProperties& properties, const ImageComponents& image,
                CCompositionPlan& plan, CFrameBuffers& buffers)
        : m_Format(format), m_Properties(properties), m_Image(image), m_Plan(plan), m_Buffers(buffers) {}

    void OnFormatChanged();
    void OnLayoutPropertyChanged();
    void StopWorkers() { m_Workers.Stop(); }

    // Draws what is stale. It throws std::bad_alloc when the plan cannot be cut into the bands.
    HRESULT ComposeFrame(CompositionOrder order);

    // The last frame went to a cell sink, which leaves the composition frame incomplete.
    bool LastWentOutInCells() const { return m_bWentOutInCells; }

private:
    // Pixels that were drawn in one of these ways are of no use to another.
    struct FrameContents {
        bool own = true;
        bool straight = false;
        CTitleShotDataType type = TitleShotDataType_BGRA;

        bool operator==(const FrameContents&) const = default;
    };

    void MarkWhatIsStale(CompositionOrder& order);
    void RunBands(CBandPainter& painter, IZelTitleRenderHelper_7* cellSink, const Rect& wholeFrame);

    const CTargetFormat& m_Format;
    const CTargetProperties& m_Properties;
    const ImageComponents& m_Image;
    CCompositionPlan& m_Plan;
    CFrameBuffers& m_Buffers;
    CBandWorkers m_Workers;
    FrameContents m_Contents;
    bool m_bWentOutInCells = false;
};

}  // namespace zeltv
