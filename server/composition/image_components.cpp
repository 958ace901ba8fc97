#include "server/composition/image_components.h"

#include "framework/component_loader.h"
#include "framework/pixel_types.h"

namespace zeltv {

HRESULT ImageComponents::Create() {
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pTitleMixer, zelimg::CLINFO_TitleMixer.clsid));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pTitleMixer3, zelimg::CLINFO_TitleMixer3.clsid));
    m_pMixerConvert = zel::ZelComPtr<IZelTitleMixerConvert>(m_pTitleMixer3);
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pCopyMemory, zelimg::CLINFO_CopyMemory.clsid));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pConvertImage, zelimg::CLINFO_ConvertImage.clsid));
    return zel::CreateFromDllByClsid(m_pStretchImage, zelimg::CLINFO_StretchImage.clsid);
}

HRESULT ImageComponents::Stretch(const Canvas& to, const Canvas& from) const {
    return m_pStretchImage->Stretch(to.pixels, from.pixels, to.width, to.rows, from.width, from.rows, to.step,
                                    from.step, zel::kFormatBgra);
}

}  // namespace zeltv
