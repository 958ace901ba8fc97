#pragma once

#include "framework/com_object.h"
#include "interfaces/image_interfaces.h"

namespace zelimg {

// Converts a picture from one format to another. It has no state and takes no lock.
class CConvertImage : public zel::ZelComObjectRoot<CConvertImage, &CLINFO_ConvertImage>, public IZelConvertImage {
public:
    using Interfaces = zel::InterfaceList<IZelConvertImage>;

    STDMETHODIMP Convert(BYTE* dst, const BYTE* src, LONG width, LONG rows, LONG dstStep, LONG srcStep, LONG dstFormat,
                         LONG srcFormat) override;
};

}  // namespace zelimg
