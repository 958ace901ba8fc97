#pragma once

#include "framework/com_object.h"
#include "interfaces/image_interfaces.h"

namespace zelimg {

// Fills memory at any address. It has no state and takes no lock.
class CCopyMemory : public zel::ZelComObjectRoot<CCopyMemory, &CLINFO_CopyMemory>, public IZelCopyMemory {
public:
    using Interfaces = zel::InterfaceList<IZelCopyMemory>;

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Fill16(BYTE* dst, LONG count, USHORT value) override;
    STDMETHODIMP Fill32(BYTE* dst, LONG count, ULONG value) override;
    STDMETHODIMP Zero(BYTE* dst, LONG bytes) override;
};

}  // namespace zelimg
