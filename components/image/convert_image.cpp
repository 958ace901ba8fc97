/*
 * Converts a picture by checking and wrapping the caller's arguments in WithPictures and running
 * the fastest kernels on the result.
 */
#include "components/image/convert_image.h"

#include "components/image/picture_call.h"
#include "components/image/pixels/mixing.h"

namespace zelimg {

STDMETHODIMP CConvertImage::Convert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                                    LONG dstFormat, LONG srcFormat) {
    const auto convert = [](const Destination& to, const Source& from) {
        // When just one side is RGB, the source is read bottom row first; BGRA to BGR keeps its
        // row order.
        const bool reversed = IsRgb(to.format) != IsRgb(from.format);
        Mix(BestKernels(), Operation::kConvert, to, reversed ? from.UpsideDown() : from, 255);
    };
    return WithPictures({dst, width, rows, dstStep, dstFormat}, {src, width, rows, srcStep, srcFormat}, convert);
}

}  // namespace zelimg
