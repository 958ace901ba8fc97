#include "server/composition/pixel_operations.h"

#include <cstdlib>

#include "framework/pixel_types.h"
#include "framework/result.h"
#include "server/composition/picture_view.h"

namespace zeltv {
namespace {

constexpr LONG kBothFields = -1;

bool IsField(LONG field) {
    return field == 0 || field == 1;
}

Canvas LinesOf(const Canvas& canvas, LONG field) {
    return field == kBothFields ? canvas : canvas.Field(field);
}

// A field of a frame with an odd height may name one line more than there is, as long as it does not touch it.
bool IsInside(const Rect& rect, LONG field, const Canvas& frame) {
    const LONG spare = field == 0 && rect.top % 2 == 0 ? frame.rows % 2 : 0;
    return rect.left <= rect.right && rect.top <= rect.bottom &&
           Rect{0, 0, frame.width, frame.rows + spare}.Contains(rect);
}

}  // namespace

// One field of the caller's picture.
struct CPixelOperations::Source {
    SourceLines lines;
    LONG cb;

    HRESULT Check(LONG field, const Rect& rect) const {
        if (!IsField(field)) {
            return E_FAIL;
        }
        if (rect.IsEmpty() || rect.left < 0 || rect.top < 0 || lines.step == LONG_MIN) {
            return E_INVALIDARG;
        }
        const int64_t lastLine = int64_t{std::abs(lines.step)} * (rect.Height() / 2 - 1);
        if (lastLine + int64_t{zel::GetDataTypeBytesPerPixel(lines.type)} * rect.Width() > cb) {
            return E_INVALIDARG;
        }
        return lines.pixels != nullptr ? S_OK : E_POINTER;
    }
};

bool CanConvertFrameTo(CTitleShotDataType type) {
    return type == TitleShotDataType_UYVY || type == TitleShotDataType_Y210 || type == TitleShotDataType_Y216 ||
           type == TitleShotDataType_Zel10;
}

template <class Draw>
HRESULT CPixelOperations::InRect(LONG field, const Rect& rect, CTitleShotDataType frameType, Draw draw) {
    if (!IsField(field) && field != kBothFields) {
        return E_FAIL;
    }
    std::shared_ptr<CFrames> frames;
    ZEL_RETURN_IF_NOT_OK(m_Buffers.Acquire(frames));
    const Canvas& frame = frames->Composition();
    if (!IsInside(rect, field, frame)) {
        return E_INVALIDARG;
    }
    BYTE* corner = frame.Line(rect.top) + PixelPacking::Of(frameType).Bytes(rect.left);
    return draw(*frames, LinesOf({corner, rect.Width(), rect.Height(), frame.step}, field));
}

template <class Draw>
HRESULT CPixelOperations::InDeviceFrame(LONG field, Draw draw) {
    std::shared_ptr<CFrames> frames;
    ZEL_RETURN_IF_NOT_OK(m_Buffers.Acquire(frames));
    return frames->Device().pixels != nullptr ? draw(*frames, LinesOf(frames->Device(), field)) : E_UNEXPECTED;
}

STDMETHODIMP CPixelOperations::ClearRect(LONG x0, LONG y0, LONG x1, LONG y1) {
    return ClearRectField(kBothFields, x0, y0, x1, y1);
}

STDMETHODIMP CPixelOperations::UnpremultiplyRect(LONG x0, LONG y0, LONG x1, LONG y1) {
    return UnpremultiplyRectField(kBothFields, x0, y0, x1, y1);
}

STDMETHODIMP CPixelOperations::ClearRectField(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) {
    return InRect(field, {x0, y0, x1, y1}, TitleShotDataType_BGRA,
                  [&](CFrames& /*frames*/, const Canvas& canvas) { return m_Image.Clear(canvas); });
}

STDMETHODIMP CPixelOperations::UnpremultiplyRectField(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) {
    return InRect(field, {x0, y0, x1, y1}, TitleShotDataType_BGRA,
                  [&](CFrames& /*frames*/, const Canvas& canvas) { return m_Image.Unpremultiply(canvas); });
}

STDMETHODIMP CPixelOperations::CopyRect(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb,
                                        LONG stride, CTitleShotDataType type, LONG alpha) {
    return MixRect(&IZelTitleMixer3::Copy, field, {x0, y0, x1, y1}, {{buff, stride, type}, cb}, alpha);
}

STDMETHODIMP CPixelOperations::BlendRect(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb,
                                         LONG stride, CTitleShotDataType type, LONG alpha) {
    return MixRect(&IZelTitleMixer3::Blend, field, {x0, y0, x1, y1}, {{buff, stride, type}, cb}, alpha);
}

STDMETHODIMP CPixelOperations::CopyRectWithAlpha(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb,
                                                 LONG stride, CTitleShotDataType type, LONG alpha) {
    const Rect rect{x0, y0, x1, y1};
    const Source source{{buff, stride, type}, cb};
    ZEL_RETURN_IF_NOT_OK(source.Check(field, rect));
    return InRect(field, rect, TitleShotDataType_BGRA, [&](CFrames& frames, const Canvas& canvas) {
        const HRESULT direct = m_Image.MixInto(canvas, &IZelTitleMixer3::CopyWithAlpha, source.lines, alpha);
        return FAILED(direct) ? zel::Guarded([&] { return CopyThroughBgra(frames, canvas, source.lines, alpha); })
                              : direct;
    });
}

STDMETHODIMP CPixelOperations::ScaleFrame() {
    return Scale(kBothFields);
}

STDMETHODIMP CPixelOperations::ClearFrame() {
    return InDeviceFrame(kBothFields, [&](CFrames& /*frames*/, const Canvas& device) { return m_Image.Clear(device); });
}

STDMETHODIMP CPixelOperations::UnpremultiplyFrame() {
    return InDeviceFrame(kBothFields,
                         [&](CFrames& /*frames*/, const Canvas& device) { return m_Image.Unpremultiply(device); });
}

STDMETHODIMP CPixelOperations::ScaleField(LONG field) {
    return IsField(field) ? Scale(field) : E_FAIL;
}

STDMETHODIMP CPixelOperations::ClearField(LONG field) {
    if (!IsField(field)) {
        return E_FAIL;
    }
    return InDeviceFrame(field, [&](CFrames& /*frames*/, const Canvas& device) { return m_Image.Clear(device); });
}

STDMETHODIMP CPixelOperations::UnpremultiplyField(LONG field) {
    if (!IsField(field)) {
        return E_FAIL;
    }
    return InDeviceFrame(field,
                         [&](CFrames& /*frames*/, const Canvas& device) { return m_Image.Unpremultiply(device); });
}

STDMETHODIMP CPixelOperations::BlendFieldFromBuffer(LONG field, BYTE* buff, LONG cb, LONG stride,
                                                    CTitleShotDataType type, LONG alpha) {
    if (!IsField(field)) {
        return E_FAIL;
    }
    return InDeviceFrame(field, [&](CFrames& frames, const Canvas& device) {
        const Source source{{buff, stride, type}, cb};
        ZEL_RETURN_IF_NOT_OK(source.Check(field, {0, 0, device.width, frames.Device().rows}));
        return m_Image.MixInto(device, &IZelTitleMixer3::Blend, source.lines, alpha);
    });
}

STDMETHODIMP CPixelOperations::CopyRectConvert(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb,
                                               LONG stride, CTitleShotDataType type, LONG alpha) {
    return ConvertRect(&IZelTitleMixerConvert::CopyConvert, field, {x0, y0, x1, y1}, {{buff, stride, type}, cb}, alpha);
}

STDMETHODIMP CPixelOperations::BlendRectConvert(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb,
                                                LONG stride, CTitleShotDataType type, LONG alpha) {
    return ConvertRect(&IZelTitleMixerConvert::BlendConvert, field, {x0, y0, x1, y1}, {{buff, stride, type}, cb},
                       alpha);
}

HRESULT CPixelOperations::MixRect(Mix mix, LONG field, const Rect& rect, const Source& source, LONG alpha) {
    ZEL_RETURN_IF_NOT_OK(source.Check(field, rect));
    return InRect(field, rect, TitleShotDataType_BGRA, [&](CFrames& /*frames*/, const Canvas& canvas) {
        return m_Image.MixInto(canvas, mix, source.lines, alpha);
    });
}

HRESULT CPixelOperations::ConvertRect(MixConvert mix, LONG field, const Rect& rect, const Source& source, LONG alpha) {
    ZEL_RETURN_IF_NOT_OK(source.Check(field, rect));
    const CTitleShotDataType frameType = m_Properties.TargetFrameDataType();
    if (!m_Image.m_pMixerConvert || !CanConvertFrameTo(frameType)) {
        return E_NOTIMPL;
    }
    return InRect(field, rect, frameType, [&](CFrames& /*frames*/, const Canvas& canvas) {
        const SourceLines from = source.lines.IsBgra() ? source.lines.LastLineFirst(canvas.rows) : source.lines;
        return (*m_Image.m_pMixerConvert.*mix)(canvas.pixels, from.pixels, canvas.width, canvas.rows, canvas.step,
                                               from.step, alpha, zel::GetDataTypeConvertFormat(frameType),
                                               from.Format());
    });
}

// For a mixer that copies with alpha from BGRA only.
HRESULT CPixelOperations::CopyThroughBgra(CFrames& frames, const Canvas& canvas, const SourceLines& source,
                                          LONG alpha) const {
    if (source.IsBgra()) {
        return m_Image.MixInto(canvas, &IZelTitleMixer3::CopyWithAlpha, source, alpha);
    }
    return frames.WithScratch([&](BYTE* scratch) {
        // Unlike the mixer, the converter keeps the row order of BGR.
        const SourceLines from = source.type == TitleShotDataType_BGR ? source : source.LastLineFirst(canvas.rows);
        const LONG step = canvas.width * kBgraBytes;
        ZEL_RETURN_IF_FAILED(m_Image.m_pConvertImage->Convert(scratch, from.pixels, canvas.width, canvas.rows, step,
                                                              from.step, zel::kFormatBgra, from.Format()));
        const SourceLines converted{scratch, step, TitleShotDataType_BGRA};
        return m_Image.MixInto(canvas, &IZelTitleMixer3::CopyWithAlpha, converted, alpha);
    });
}

HRESULT CPixelOperations::Scale(LONG field) {
    return InDeviceFrame(field, [&](CFrames& frames, const Canvas& device) {
        return m_Image.Stretch(device, LinesOf(frames.Composition(), field));
    });
}

}  // namespace zeltv
