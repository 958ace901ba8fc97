/*
 * Asks the board for the two fields of one region's picture, through the newer interface when
 * there is one, and wraps them in a view.
 */
#include "server/region/board_pictures.h"

namespace zeltv {

std::optional<PictureView> CBoardPictures::CallSemiHardRegionsHelper(BSTR name, int64_t regionShot, bool wanted,
                                                                     Size size) const {
    BYTE* field0 = nullptr;
    BYTE* field1 = nullptr;
    LONG stride = 0;
    // Stays as it is with the older interface, which has no parameter for it.
    CTitleShotDataType type = m_nSemiHardDataType;
    const BYTE isWanted = wanted ? 1 : 0;

    HRESULT result = E_FAIL;
    if (m_pSemiHardHelper2) {
        result = m_pSemiHardHelper2->GetRegionShot(name, regionShot, isWanted, &field0, &field1, &stride, &type);
    } else if (m_pSemiHardHelper) {
        result = m_pSemiHardHelper->GetRegionShot(name, regionShot, isWanted, &field0, &field1, &stride);
    }
    // S_FALSE counts as no answer too, as does having neither helper.
    if (result != S_OK) {
        return std::nullopt;
    }
    return PictureView::OfFields(field0, field1, stride, size, type);
}

}  // namespace zeltv
