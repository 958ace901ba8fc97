#pragma once

#include "framework/com_ptr.h"
#include "framework/pixel_types.h"
#include "interfaces/image_interfaces.h"
#include "interfaces/title_interfaces.h"
#include "server/composition/canvas.h"

namespace zeltv {

// Lines of pixels to read, as many as the canvas has that they are drawn into.
struct SourceLines {
    const BYTE* pixels;
    LONG step;
    CTitleShotDataType type;

    // The image components turn the rows round between some formats. Handed over like this, they come out upright.
    SourceLines LastLineFirst(LONG rows) const { return {pixels + ptrdiff_t{rows - 1} * step, -step, type}; }

    bool IsBgra() const { return type == TitleShotDataType_BGRA; }
    LONG Format() const { return zel::GetDataTypeConvertFormat(type); }
};

// The objects of the image library that do a target's pixel work. They never change once they are created, and any
// thread may call them.
struct ImageComponents {
    using Mix = decltype(&IZelTitleMixer3::Copy);

    HRESULT Create();

    // These work on BGRA canvases.
    HRESULT Clear(const Canvas& canvas) const;
    HRESULT MixInto(const Canvas& canvas, Mix mix, const SourceLines& source, LONG alpha) const;
    HRESULT Unpremultiply(const Canvas& canvas) const;
    HRESULT Stretch(const Canvas& to, const Canvas& from) const;

    zel::ZelComPtr<IZelTitleMixer> m_pTitleMixer;  // Required to exist, but never called.
    zel::ZelComPtr<IZelTitleMixer3> m_pTitleMixer3;
    zel::ZelComPtr<IZelTitleMixerConvert> m_pMixerConvert;  // The only one that may be missing.
    zel::ZelComPtr<IZelCopyMemory> m_pCopyMemory;
    zel::ZelComPtr<IZelConvertImage> m_pConvertImage;
    zel::ZelComPtr<IZelStretchImage> m_pStretchImage;
};

}  // namespace zeltv
