/*
 * Turns the stale cells of a band into pixels, or gives each cell of the band to the sink.
 * RunBandJob takes the whole-cell way first where that is allowed, then goes through field 0 and
 * field 1, which pick up what is still stale. The stale flag carries over between frames: a cell
 * that is not stale keeps the pixels it has. Where the device has another size, each field is
 * scaled once its cells are done.
 */
#include "server/composition/band_painter.h"

#include <algorithm>

#include "framework/pixel_types.h"

namespace zeltv {
namespace {

// Under CBandWorkers::Run, band 0 stays on the calling thread, so band 1 is the first with a
// thread of its own. With a single band the bracket gets no call.
constexpr size_t kBracketedBand = 1;

// A sink may copy all the bytes that it is told of, so they must end with the shot.
LONG BytesWithinShot(const PictureView& picture, const BYTE* address, LONG bytes) {
    if (!picture.IsInterleaved() || picture.m_nFieldStride <= 0) {
        return bytes;
    }
    // GetLayerBytes counts a stride for each line and one row more. For a BGRA shot of 1920 by
    // 1080 with a field stride of 15360, field 0 comes to 540 * 15360 + 7680 = 8302080 bytes, but
    // the shot ends after 8294400.
    return static_cast<LONG>(std::min<ptrdiff_t>(bytes, picture.m_pField0 + picture.m_nShotBytes - address));
}

}  // namespace

// The order is kept by reference and has to outlive the painter, and its operations must not be
// null. m_bStraightCells is handed to the mixer, so it has to stay declared before m_CellMixer.
CBandPainter::CBandPainter(CCompositionPlan& plan, const CompositionOrder& order, const ImageComponents& image,
                           const Canvas& frame)
    : m_Plan(plan),
      m_Order(order),
      m_Operations(*order.operations),
      m_Frame(frame),
      m_bStraightCells(CellsAreStraight(plan, order)),
      m_CellMixer(image, frame, m_bStraightCells) {}

bool CBandPainter::CellsAreStraight(const CCompositionPlan& plan, const CompositionOrder& order) {
    // Cells stay premultiplied when the frame is to be scaled, because ComposeDeviceField first
    // blends more layers in and divides the alpha out once at the end.
    return order.straightAlpha && order.cellSink == nullptr && !plan.Geometry().DeviceSizeDiffers();
}

bool CBandPainter::NeedsWorkers(std::span<const Rect> bands) const {
    const auto hasWork = [&](const Rect& band) {
        return std::ranges::any_of(
            m_Plan.Cells(), [&](const CCompositionCell& cell) { return cell.IsStale() && cell.Bounds().Meets(band); });
    };
    // Bands are counted only if none of the first three conditions holds. Two stale cells in the
    // same band give 1, and no worker is needed; one in each of two bands gives 2.
    return !m_Order.intoOwnFrame || m_Order.workerBracket != nullptr || m_Order.cellSink != nullptr ||
           std::ranges::count_if(bands, hasWork) > 1;
}

void CBandPainter::RunBandJob(size_t bandIndex, const Rect& band) {
    IZelTitleRenderHelper_6* bracket = bandIndex == kBracketedBand ? m_Order.workerBracket : nullptr;
    if (bracket != nullptr) {
        bracket->BeginWorkerJob();
    }
    if (m_Order.intoOwnFrame && m_Order.cellSink == nullptr) {
        ComposeWholeCells(band);
    }
    for (LONG field = 0; field < kFieldCount; ++field) {
        ComposeBand(band, field);
    }
    if (bracket != nullptr) {
        bracket->EndWorkerJob();
    }
}

// The short way, for when the board sees nothing but the finished frame. A cell that fails is left to the fields.
void CBandPainter::ComposeWholeCells(const Rect& band) {
    for (CCompositionCell& cell : m_Plan.Cells()) {
        if (cell.Bounds().Meets(band) && cell.IsStale()) {
            cell.SetStale(FAILED(m_CellMixer.Compose(cell)));
        }
    }
}

void CBandPainter::ComposeBand(const Rect& band, LONG field) {
    for (CCompositionCell& cell : m_Plan.Cells()) {
        if (!cell.Bounds().Meets(band)) {
            continue;
        }
        // A cell of one line has nothing in the other field.
        if (!cell.Bounds().ForField(field).IsEmpty()) {
            // A sink gets each cell in every frame, stale or not. Without one, a cell that is not
            // stale is left as it stands.
            if (m_Order.cellSink != nullptr) {
                HandOverCell(cell, field);
            } else if (cell.IsStale()) {
                ComposeCell(cell, field);
            }
        }
        // Cleared only after the last field, since both fields test the flag. This stands outside
        // the check for an empty field, so that a cell of one line is cleared too. A cell that
        // bypassed the frame stays stale, because the frame does not hold its pixels and may need
        // them later.
        if (field == kFieldCount - 1 && !BypassesFrame(cell, 0) && !BypassesFrame(cell, 1)) {
            cell.SetStale(false);
        }
    }
    // This works on a whole field, not on the band, and relies on CountFor giving a single band
    // when the device size differs.
    if (IsDeviceFrameDue()) {
        ComposeDeviceField(field);
    }
}

bool CBandPainter::IsDeviceFrameDue() const {
    return m_Order.cellSink == nullptr && m_Order.deviceFrameDue && m_Plan.Geometry().DeviceSizeDiffers();
}

void CBandPainter::ComposeCell(const CCompositionCell& cell, LONG field) const {
    const Rect rect = cell.Bounds().ForField(field);
    if (cell.Layers().empty()) {
        m_Operations.ClearRectField(field, rect.left, rect.top, rect.right, rect.bottom);
    } else if (m_bStraightCells && cell.Layers().size() == 1) {
        Draw(&IZelTitleRenderHelper_2::CopyRectWithAlpha, cell, *cell.Layers().front(), field);
    } else {
        ComposeLayers(cell, field);
        // Several layers are mixed premultiplied, so the alpha is divided out afterwards. In an
        // opaque cell that would change nothing.
        if (m_bStraightCells && !cell.IsOpaque()) {
            m_Operations.UnpremultiplyRectField(field, rect.left, rect.top, rect.right, rect.bottom);
        }
    }
}

// A cell sink gets an empty cell as such, and a lone opaque YUV picture straight from its shot.
bool CBandPainter::BypassesFrame(const CCompositionCell& cell, LONG field) const {
    const auto layers = cell.Layers();
    return m_Order.cellSink != nullptr &&
           (layers.empty() || (layers.size() == 1 && cell.IsOpaque() && layers[0]->alfa[field] == kOpaque &&
                               zel::IsYuv(layers[0]->picture.m_nShotDataType)));
}

void CBandPainter::HandOverCell(const CCompositionCell& cell, LONG field) const {
    IZelTitleRenderHelper_7& sink = *m_Order.cellSink;
    const Rect rect = cell.Bounds().ForField(field);
    if (cell.Layers().empty()) {
        sink.ClearCell(field, rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    if (BypassesFrame(cell, field)) {
        const Layer& layer = *cell.Layers().front();
        BYTE* address = cell.GetLayerAddress(layer, field);
        sink.PutCell(field, rect.left, rect.top, rect.right, rect.bottom, address,
                     BytesWithinShot(layer.picture, address, cell.GetLayerBytes(layer, field)),
                     layer.picture.m_nFieldStride, layer.picture.m_nShotDataType);
        return;
    }

    if (cell.IsStale() && m_Order.frameType == TitleShotDataType_BGRA) {
        ComposeLayers(cell, field);
    } else if (cell.IsStale()) {
        ComposeLayersConverted(cell, field);
    }
    BYTE* address = m_Frame.Line(rect.top + field) + PixelPacking::Of(m_Order.frameType).Bytes(rect.left);
    // The field's lines lie two steps apart, so Height() / 2 lines of 2 * step come to Height() *
    // step bytes.
    sink.PutCell(field, rect.left, rect.top, rect.right, rect.bottom, address, rect.Height() * m_Frame.step,
                 2 * m_Frame.step, m_Order.frameType);
}

// Front to back: each further layer goes behind the premultiplied pixels that are already there.
void CBandPainter::ComposeLayers(const CCompositionCell& cell, LONG field) const {
    // The front layer is copied even if its alfa is 0 in this field, because the copy is what
    // replaces the old pixels. The cell must have a layer, which both callers check.
    Draw(&IZelTitleRenderHelper_2::CopyRect, cell, *cell.Layers().front(), field);
    for (const Layer* layer : cell.Layers().subspan(1)) {
        if (layer->alfa[field] != 0) {
            Draw(&IZelTitleRenderHelper_2::BlendRect, cell, *layer, field);
        }
    }
}

// Back to front, because a YUV frame has no alpha to tell what is already covered.
void CBandPainter::ComposeLayersConverted(const CCompositionCell& cell, LONG field) const {
    const auto layers = cell.Layers();
    Draw(&IZelTitleRenderHelper_2::CopyRectConvert, cell, *layers.back(), field);
    for (auto layer = layers.rbegin() + 1; layer != layers.rend(); ++layer) {
        if ((*layer)->alfa[field] != 0) {
            Draw(&IZelTitleRenderHelper_2::BlendRectConvert, cell, **layer, field);
        }
    }
}

void CBandPainter::Draw(LayerOperation operation, const CCompositionCell& cell, const Layer& layer, LONG field) const {
    const Rect rect = cell.Bounds().ForField(field);
    (m_Operations.*operation)(field, rect.left, rect.top, rect.right, rect.bottom, cell.GetLayerAddress(layer, field),
                              cell.GetLayerBytes(layer, field), layer.picture.m_nFieldStride,
                              layer.picture.m_nShotDataType, layer.alfa[field]);
}

void CBandPainter::ComposeDeviceField(LONG field) const {
    // A change that leaves no layers is still scaled; only an empty frame without a change takes
    // the shorter way of clearing.
    if (m_Plan.CellsHaveLayers() || m_Plan.CellsChanged()) {
        m_Operations.ScaleField(field);
    } else {
        m_Operations.ClearField(field);
    }
    const CCompositionCell& cell = m_Plan.DeviceCell();
    for (const Layer* layer : cell.Layers()) {
        if (layer->alfa[field] != 0) {
            m_Operations.BlendFieldFromBuffer(field, cell.GetLayerAddress(*layer, field),
                                              cell.GetLayerBytes(*layer, field), layer->picture.m_nFieldStride,
                                              layer->picture.m_nShotDataType, layer->alfa[field]);
        }
    }
    if (m_Order.straightAlpha) {
        m_Operations.UnpremultiplyField(field);
    }
}

}  // namespace zeltv
