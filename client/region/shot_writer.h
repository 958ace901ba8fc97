#pragma once

#include "framework/com_ptr.h"
#include "interfaces/shared_records.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// The writing end of a region's shot queue, which numbers the shots. No lock guards it: shots come from one thread at
// a time.
class CShotWriter {
public:
    HRESULT Create(IZelRAMClientFifoMgr& manager, LONGLONG size, LONGLONG minSize, LONGLONG* realSize,
                   CTitleFifoId& id);
    void Release() { m_pShotFifo.Release(); }

    HRESULT GetShotBuff(ULONG cb, ULONG minCb, BYTE** address, ULONG* granted, LONG timeout);
    // Null unless that much is free now. Asking uses nothing up.
    BYTE* FindSpace(ULONG size);
    // Gives the shot its sequence number, which stays used when the queue refuses the shot.
    HRESULT Commit(ULONG skipCb, ULONG cb, CTitleShotInfoEx& info);

    BYTE* LastShotBuff() const { return m_pLastShotBuff; }

    // The numbers start again at 0 and are never negative.
    static constexpr LONG NextSequenceNumber(LONG previous) { return previous == MAXLONG ? 0 : previous + 1; }

private:
    zel::ZelComPtr<IZelRAMClientFifo> m_pShotFifo;
    LONG m_nSequenceNumber = 0;
    BYTE* m_pLastShotBuff = nullptr;
};

}  // namespace zeltv
