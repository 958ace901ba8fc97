#pragma once

#include "framework/com_ptr.h"
#include "interfaces/image_interfaces.h"
#include "server/composition/canvas.h"

namespace zeltv {

// The objects of the image library that do a target's pixel work. They never change once they are created, and any
// thread may call them.
struct ImageComponents {
    HRESULT Create();

    // Scales a BGRA picture.
    HRESULT Stretch(const Canvas& to, const Canvas& from) const;

    zel::ZelComPtr<IZelTitleMixer> m_pTitleMixer;  // Required to exist, but never called.
    zel::ZelComPtr<IZelTitleMixer3> m_pTitleMixer3;
    zel::ZelComPtr<IZelTitleMixerConvert> m_pMixerConvert;  // The only one that may be missing.
    zel::ZelComPtr<IZelCopyMemory> m_pCopyMemory;
    zel::ZelComPtr<IZelConvertImage> m_pConvertImage;
    zel::ZelComPtr<IZelStretchImage> m_pStretchImage;
};

}  // namespace zeltv
