#include "server/composition/image_components.h"

#include "framework/component_loader.h"

namespace zeltv {

HRESULT ImageComponents::Create() {
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pTitleMixer, zelimg::CLINFO_TitleMixer.clsid));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pTitleMixer3, zelimg::CLINFO_TitleMixer3.clsid));
    m_pMixerConvert = zel::ZelComPtr<IZelTitleMixerConvert>(m_pTitleMixer3);
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pCopyMemory, zelimg::CLINFO_CopyMemory.clsid));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pConvertImage, zelimg::CLINFO_ConvertImage.clsid));
    return zel::CreateFromDllByClsid(m_pStretchImage, zelimg::CLINFO_StretchImage.clsid);
}

HRESULT ImageComponents::Clear(const Canvas& canvas) const {
    for (LONG y = 0; y < canvas.rows; ++y) {
        ZEL_RETURN_IF_FAILED(m_pCopyMemory->Zero(canvas.Line(y), canvas.width * kBgraBytes));
    }
    return S_OK;
}

HRESULT ImageComponents::MixInto(const Canvas& canvas, Mix mix, const SourceLines& source, LONG alpha) const {
    const SourceLines from = source.IsBgra() ? source : source.LastLineFirst(canvas.rows);
    return (*m_pTitleMixer3.*mix)(canvas.pixels, from.pixels, canvas.width, canvas.rows, canvas.step, from.step, alpha,
                                  from.Format());
}

HRESULT ImageComponents::Unpremultiply(const Canvas& canvas) const {
    return m_pTitleMixer3->Unpremultiply(canvas.pixels, canvas.pixels, canvas.width, canvas.rows, canvas.step,
                                         canvas.step, zel::kFormatBgra);
}

HRESULT ImageComponents::Stretch(const Canvas& to, const Canvas& from) const {
    return m_pStretchImage->Stretch(to.pixels, from.pixels, to.width, to.rows, from.width, from.rows, to.step,
                                    from.step, zel::kFormatBgra);
}

}  // namespace zeltv
