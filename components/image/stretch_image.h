#pragma once

#include "components/image/pixels/scaler.h"
#include "framework/com_object.h"
#include "interfaces/image_interfaces.h"

namespace zelimg {

// Scales BGRA pictures. The object lock guards the scaler, whose tables are kept from call to call.
class CStretchImage : public zel::ZelComObjectRoot<CStretchImage, &CLINFO_StretchImage>, public IZelStretchImage {
public:
    using Interfaces = zel::InterfaceList<IZelStretchImage>;

    STDMETHODIMP Stretch(BYTE* dst, const BYTE* src, LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight,
                         LONG dstStep, LONG srcStep, LONG format) override;

private:
    CScaler m_Scaler;
};

}  // namespace zelimg
