/*
 * Accepts BGRA only and hands both pictures to the shared scaler through WithPictures, which gets
 * the same format for each.
 */
#include "components/image/stretch_image.h"

#include <mutex>

#include "components/image/picture_call.h"
#include "framework/pixel_types.h"

namespace zelimg {

STDMETHODIMP CStretchImage::Stretch(BYTE* dst, const BYTE* src, LONG dstWidth, LONG dstHeight, LONG srcWidth,
                                    LONG srcHeight, LONG dstStep, LONG srcStep, LONG format) {
    if (format != zel::kFormatBgra) {
        return E_INVALIDARG;
    }
    const auto scale = [this](const Destination& to, const Source& from) {
        // Held for the whole scaling, because Scale may rebuild the tables and overwrites its line
        // buffer as it goes.
        const std::scoped_lock lock(*this);
        m_Scaler.Scale(BestKernels(), to, from);
    };
    return WithPictures({dst, dstWidth, dstHeight, dstStep, format}, {src, srcWidth, srcHeight, srcStep, format},
                        scale);
}

}  // namespace zelimg
