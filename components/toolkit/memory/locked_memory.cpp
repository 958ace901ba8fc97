#include "components/toolkit/memory/locked_memory.h"

namespace zeltk {

void CZelLockedMemory::FinalRelease() {
    if (m_pBuffer != nullptr) {
        VirtualFree(m_pBuffer, 0, MEM_RELEASE);
    }
}

STDMETHODIMP CZelLockedMemory::Allocate(ULONG Size, ULONG MinSize) {
    if (Size == 0 || MinSize > Size) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(*this);
    if (m_pBuffer != nullptr) {
        return E_UNEXPECTED;
    }
    return TryAllocate(Size) || TryAllocate(MinSize) ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CZelLockedMemory::GetBuffer(BYTE** ppAddress, ULONG* pSize) {
    if (zel::AnyNull(ppAddress, pSize)) {
        return E_POINTER;
    }
    const std::lock_guard lock(*this);
    *ppAddress = m_pBuffer;
    *pSize = m_nSize;
    return m_pBuffer != nullptr ? S_OK : E_UNEXPECTED;
}

bool CZelLockedMemory::TryAllocate(ULONG size) {
    if (m_Claim.Claim(size) != S_OK) {
        return false;
    }
    m_pBuffer = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (m_pBuffer == nullptr) {
        m_Claim.GiveBack();
        return false;
    }
    m_nSize = size;
    // The system allows a process few locked pages. Beyond them the buffer is ordinary memory, which serves as well
    // unless the machine is short of it.
    VirtualLock(m_pBuffer, size);
    return true;
}

}  // namespace zeltk
