#include "components/toolkit/fifo/server_fifo.h"

namespace zeltk {

STDMETHODIMP CZelRAMServerFifoStat::GetFifoStat(ULONG* pShots, LONGLONG* pSize, LONGLONG* pUsed, LONGLONG* pFree,
                                                LONGLONG* pLargestShot) {
    if (zel::AnyNull(pShots, pSize, pUsed, pFree, pLargestShot)) {
        return E_POINTER;
    }
    const auto queue = m_pQueue.lock();
    const FifoStatistics statistics = queue ? queue->Statistics() : FifoStatistics{};
    *pShots = statistics.shots;
    *pSize = statistics.size;
    *pUsed = statistics.used;
    *pFree = statistics.size - statistics.used;
    *pLargestShot = statistics.largestShot;
    return S_OK;
}

HRESULT CZelRAMServerFifo::Open(CSegmentList<CServerQueue>& queues, const CTitleFifoId& id) {
    ZEL_RETURN_IF_NOT_OK(queues.Acquire(id, m_pQueue));
    m_pQueue->SetReaderGone(false);
    return zel::CreateObject(m_pStatistics, m_pQueue);
}

void CZelRAMServerFifo::FinalRelease() {
    if (m_pQueue) {
        m_pQueue->SetReaderGone(true);
        m_pQueue->Relinquish();
    }
}

STDMETHODIMP CZelRAMServerFifo::PeekEntries(ULONG MaxCount, CTitleShotFifoEntry* pEntries, ULONG* pCount) {
    if (zel::AnyNull(pEntries, pCount)) {
        return E_POINTER;
    }
    return m_pQueue->Peek({pEntries, MaxCount}, *pCount);
}

}  // namespace zeltk
