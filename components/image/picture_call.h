#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>

#include "components/image/pixels/picture.h"
#include "framework/result.h"

// From the arguments of an interface method to the pictures that the pixel loops take.
namespace zelimg {

// A picture as a caller describes it, unchecked.
template <class Byte>
struct PictureArguments {
    Byte* data;
    LONG width;
    LONG height;
    LONG step;
    LONG formatCode;
};

using DestinationArguments = PictureArguments<BYTE>;
using SourceArguments = PictureArguments<const BYTE>;

std::optional<Format> FormatOfCode(LONG code);

// Calls the body with both pictures, unless they are refused or there is nothing to do.
template <class Body>
HRESULT WithPictures(const DestinationArguments& dst, const SourceArguments& src, Body body) {
    const std::optional<Format> dstFormat = FormatOfCode(dst.formatCode);
    const std::optional<Format> srcFormat = FormatOfCode(src.formatCode);
    const LONG smallest = std::min({dst.width, dst.height, src.width, src.height});
    if (!dstFormat || !srcFormat || smallest < 0) {
        return E_INVALIDARG;
    }
    if (smallest == 0) {
        return S_OK;
    }
    if (zel::AnyNull(dst.data, src.data)) {
        return E_POINTER;
    }
    return zel::Guarded([&] {
        body(Destination{dst.data, dst.width, dst.height, dst.step, *dstFormat},
             Source{src.data, src.width, src.height, src.step, *srcFormat});
        return S_OK;
    });
}

}  // namespace zelimg
