/*
 * Translates a caller's format code into the Format that the pixel loops take.
 */
#include "components/image/picture_call.h"

#include "framework/pixel_types.h"

namespace zelimg {

std::optional<Format> FormatOfCode(LONG code) {
    switch (code) {
    case zel::kFormatBgra:
        return Format::kBgra;
    case zel::kFormatBgr:
        return Format::kBgr;
    case zel::kFormatUyvy:
        return Format::kUyvy;
    case zel::kFormatYuy2:
        return Format::kYuy2;
    case zel::kFormatY210:
        return Format::kY210;
    case zel::kFormatY216:
        return Format::kY216;
    case zel::kFormatZel10:
        return Format::kZel10;
    // The code comes unchecked from the caller, so an unknown one is an expected case, which
    // WithPictures answers with E_INVALIDARG.
    default:
        return std::nullopt;
    }
}

}  // namespace zelimg
