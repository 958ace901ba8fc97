/*
 * Each method picks an Operation and the two formats, and Apply does the rest: it limits alpha,
 * has WithPictures turn the raw arguments into pictures and runs Mix on them. Both pictures get
 * the same width and rows, as Mix requires.
 */
#include "components/image/title_mixer.h"

#include <algorithm>

#include "components/image/picture_call.h"
#include "components/image/pixels/mixing.h"
#include "framework/pixel_types.h"

namespace zelimg {
namespace {

// Alpha becomes a weight from 0 to 255: 300 counts as 255 and -5 as 0.
HRESULT Apply(Operation operation, const DestinationArguments& dst, const SourceArguments& src, LONG alpha) {
    // A wild alpha is not refused: the compositor looks at no result, and would leave an old picture on air.
    const int weight = std::clamp<LONG>(alpha, 0, 255);
    return WithPictures(dst, src, [&](const Destination& to, const Source& from) {
        // When just one side is BGRA, the source is read from its last line up, so the picture
        // lands flipped in the destination. Two BGRA pictures, or two without alpha, keep their
        // line order.
        const bool reversed = (to.format == Format::kBgra) != (from.format == Format::kBgra);
        Mix(BestKernels(), operation, to, reversed ? from.UpsideDown() : from, weight);
    });
}

}  // namespace

STDMETHODIMP CTitleMixer3::Copy(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                LONG alpha, LONG srcFormat) {
    return CopyConvert(dst, src, width, rows, dstStep, srcStep, alpha, zel::kFormatBgra, srcFormat);
}

STDMETHODIMP CTitleMixer3::CopyWithAlpha(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                         LONG alpha, LONG srcFormat) {
    return Apply(Operation::kScaleAlpha, {dst, width, rows, dstStep, zel::kFormatBgra},
                 {src, width, rows, srcStep, srcFormat}, alpha);
}

// Mix keeps kPutBehind even for an opaque source at full alpha, because the destination still lies
// in front.
STDMETHODIMP CTitleMixer3::Blend(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                 LONG alpha, LONG srcFormat) {
    return Apply(Operation::kPutBehind, {dst, width, rows, dstStep, zel::kFormatBgra},
                 {src, width, rows, srcStep, srcFormat}, alpha);
}

// The full weight of 255 leaves the operation as it is, since Mix turns only sources other than
// BGRA into a plain conversion.
STDMETHODIMP CTitleMixer3::Unpremultiply(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                         LONG format) {
    if (format != zel::kFormatBgra) {
        return E_INVALIDARG;
    }
    return Apply(Operation::kUnpremultiply, {dst, width, rows, dstStep, format}, {src, width, rows, srcStep, format},
                 255);
}

// At alpha 255 a source that is not BGRA needs no weighing, and Mix converts it directly.
STDMETHODIMP CTitleMixer3::CopyConvert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                       LONG alpha, LONG dstFormat, LONG srcFormat) {
    return Apply(Operation::kWeigh, {dst, width, rows, dstStep, dstFormat}, {src, width, rows, srcStep, srcFormat},
                 alpha);
}

// An opaque source at alpha 255 hides what is beneath it, so Mix uses kConvert here too.
STDMETHODIMP CTitleMixer3::BlendConvert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                        LONG alpha, LONG dstFormat, LONG srcFormat) {
    return Apply(Operation::kPutInFront, {dst, width, rows, dstStep, dstFormat}, {src, width, rows, srcStep, srcFormat},
                 alpha);
}

}  // namespace zelimg
