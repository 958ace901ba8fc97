#pragma once

#include "components/toolkit/fifo/fifo_space.h"
#include "components/toolkit/memory/client_segment.h"
#include "framework/com_object.h"

namespace zeltk {

// The writing side of a shot queue. It owns the client's view of the queue and takes no lock: one thread writes at a
// time.
class CZelRAMClientFifo : public zel::ZelComObjectRoot<CZelRAMClientFifo, &zel::CLINFO_NULL>,
                          public IZelRAMFifoId,
                          public IZelRAMClientFifo {
public:
    using Interfaces = zel::InterfaceList<IZelRAMFifoId, IZelRAMClientFifo>;

    // Opens the queue that the board has just made.
    HRESULT Open(const CFifoTicket& ticket, uint32_t fifoBytes);

    STDMETHODIMP GetFifoId(CTitleFifoId* pId) override;
    STDMETHODIMP GetWriteSpace(ULONG cb, ULONG min_cb, BYTE** ppAddress, ULONG* pGranted, LONG Timeout) override;
    STDMETHODIMP CommitWrite(ULONG skip_cb, ULONG cb, const CTitleShotFifoInfo* pInfo) override;

private:
    FifoControl& Control() const { return ControlOf(m_Segment.Body()); }
    bool TryGrant(uint32_t wanted, uint32_t least);
    HRESULT AwaitGrant(uint32_t wanted, uint32_t least, LONG timeoutMs);
    bool AwaitPop(DWORD timeoutMs) const;

    CTitleFifoId m_Id{};
    CClientSegment m_Segment;
    zel::UniqueHandle m_hPopped;
    zel::UniqueHandle m_hReaderProcess;
    CFifoSpace m_Space;
};

}  // namespace zeltk
