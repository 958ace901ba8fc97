#pragma once

#include "framework/com_object.h"
#include "interfaces/image_interfaces.h"

namespace zelimg {

// A server target creates one of these and never calls it.
class CTitleMixer : public zel::ZelComObjectRoot<CTitleMixer, &CLINFO_TitleMixer>, public IZelTitleMixer {
public:
    using Interfaces = zel::InterfaceList<IZelTitleMixer>;
};

// Lays pictures over and behind one another. It has no state, so the bands of a frame share one without a lock.
class CTitleMixer3 : public zel::ZelComObjectRoot<CTitleMixer3, &CLINFO_TitleMixer3>, public IZelTitleMixerConvert {
public:
    using Interfaces = zel::InterfaceList<IZelTitleMixer3, IZelTitleMixerConvert>;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved5() override { return E_NOTIMPL; }
    STDMETHODIMP Copy(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep, LONG alpha,
                      LONG srcFormat) override;
    STDMETHODIMP CopyWithAlpha(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                               LONG alpha, LONG srcFormat) override;
    STDMETHODIMP Blend(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep, LONG alpha,
                       LONG srcFormat) override;
    STDMETHODIMP Reserved9() override { return E_NOTIMPL; }
    STDMETHODIMP Unpremultiply(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep,
                               LONG format) override;
    STDMETHODIMP CopyConvert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep, LONG alpha,
                             LONG dstFormat, LONG srcFormat) override;
    STDMETHODIMP BlendConvert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep, LONG alpha,
                              LONG dstFormat, LONG srcFormat) override;
};

}  // namespace zelimg
