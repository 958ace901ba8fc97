#pragma once

#include "components/toolkit/memory/memory_claim.h"
#include "framework/com_object.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

// A buffer that stays resident, so that the frame thread never waits for the disk to read it. The object's lock guards
// it.
class CZelLockedMemory : public zel::ZelComObjectRoot<CZelLockedMemory, &CLINFO_ZelLockedMemory>,
                         public IZelLockedMemory {
public:
    using Interfaces = zel::InterfaceList<IZelLockedMemory>;

    void FinalRelease();

    STDMETHODIMP Allocate(ULONG Size, ULONG MinSize) override;
    STDMETHODIMP GetBuffer(BYTE** ppAddress, ULONG* pSize) override;

private:
    bool TryAllocate(ULONG size);

    CMemoryClaim m_Claim;
    BYTE* m_pBuffer = nullptr;
    ULONG m_nSize = 0;
};

}  // namespace zeltk
