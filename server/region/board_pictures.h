#pragma once

#include <optional>

#include "framework/com_ptr.h"
#include "server/composition/picture_view.h"

namespace zeltv {

// The board's source of pictures for the regions that it feeds itself, as offered for one frame call.
class CBoardPictures {
public:
    CBoardPictures() = default;
    // The older of the two interfaces does not say its pixel type, so the board has set it as a property.
    CBoardPictures(IUnknown* helpers, CTitleShotDataType olderType)
        : m_pSemiHardHelper(helpers), m_pSemiHardHelper2(helpers), m_nSemiHardDataType(olderType) {}

    // Nothing when the board does not answer. It may answer without a picture, above all for one that is not wanted.
    std::optional<PictureView> CallSemiHardRegionsHelper(BSTR name, int64_t regionShot, bool wanted, Size size) const;

private:
    zel::ZelComPtr<IZelTitleSemiHardRegionsHelper> m_pSemiHardHelper;
    zel::ZelComPtr<IZelTitleSemiHardRegionsHelper2> m_pSemiHardHelper2;
    CTitleShotDataType m_nSemiHardDataType = TitleShotDataType_UYVY;
};

}  // namespace zeltv
