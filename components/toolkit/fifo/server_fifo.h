#pragma once

#include <memory>
#include <utility>

#include "components/toolkit/fifo/server_queue.h"
#include "components/toolkit/memory/segment_list.h"
#include "framework/com_object.h"

namespace zeltk {

// The statistics of a queue. They are an object of their own, with no way back to the reader, because a region that
// has lost its client keeps them for good and must not keep the queue. They take no lock.
class CZelRAMServerFifoStat : public zel::ZelComObjectRoot<CZelRAMServerFifoStat, &zel::CLINFO_NULL>,
                              public IZelRAMServerFifoStat {
public:
    using Interfaces = zel::InterfaceList<IZelRAMServerFifoStat>;

    explicit CZelRAMServerFifoStat(std::weak_ptr<const CServerQueue> queue) : m_pQueue(std::move(queue)) {}

    STDMETHODIMP GetFifoStat(ULONG* pShots, LONGLONG* pSize, LONGLONG* pUsed, LONGLONG* pFree,
                             LONGLONG* pLargestShot) override;

private:
    std::weak_ptr<const CServerQueue> m_pQueue;
};

// The reading side of a shot queue. It is the queue's one user for as long as it lives, and takes no lock.
class CZelRAMServerFifo : public zel::ZelComObjectRoot<CZelRAMServerFifo, &zel::CLINFO_NULL>, public IZelRAMServerFifo {
public:
    IZelRAMServerFifoStat* Statistics() const { return m_pStatistics.Get(); }

    using Interfaces =
        zel::InterfaceList<IZelRAMServerFifo, zel::Aggregated<IZelRAMServerFifoStat, &CZelRAMServerFifo::Statistics>>;

    HRESULT Open(CSegmentList<CServerQueue>& queues, const CTitleFifoId& id);
    void FinalRelease();

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP PeekEntries(ULONG MaxCount, CTitleShotFifoEntry* pEntries, ULONG* pCount) override;
    STDMETHODIMP PopEntries(ULONG Count) override { return m_pQueue->Pop(Count); }

private:
    std::shared_ptr<CServerQueue> m_pQueue;
    zel::ObjectPtr<CZelRAMServerFifoStat> m_pStatistics;
};

}  // namespace zeltk
