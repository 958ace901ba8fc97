#include "client/region/shot_writer.h"

#include "framework/result.h"

namespace zeltv {
namespace {

constexpr ULONG kShotFifoKind = 1;

}  // namespace

HRESULT CShotWriter::Create(IZelRAMClientFifoMgr& manager, LONGLONG size, LONGLONG minSize, LONGLONG* realSize,
                            CTitleFifoId& id) {
    zel::ZelComPtr<IUnknown> fifo;
    ZEL_RETURN_IF_NOT_OK(manager.CreateFifo(kShotFifoKind, size, minSize, minSize, realSize, fifo.Put()));
    zel::ZelComPtr<IZelRAMFifoId> identity;
    ZEL_RETURN_IF_NOT_OK(zel::Query(fifo, identity));
    ZEL_RETURN_IF_NOT_OK(zel::Query(fifo, m_pShotFifo));
    return identity->GetFifoId(&id);
}

HRESULT CShotWriter::GetShotBuff(ULONG cb, ULONG minCb, BYTE** address, ULONG* granted, LONG timeout) {
    ZEL_RETURN_IF_NOT_OK(m_pShotFifo->GetWriteSpace(cb, minCb, address, granted, timeout));
    m_pLastShotBuff = *address;
    return S_OK;
}

BYTE* CShotWriter::FindSpace(ULONG size) {
    BYTE* address = nullptr;
    ULONG granted = 0;
    return GetShotBuff(size, size, &address, &granted, 0) == S_OK ? address : nullptr;
}

HRESULT CShotWriter::Commit(ULONG skipCb, ULONG cb, CTitleShotInfoEx& info) {
    m_nSequenceNumber = NextSequenceNumber(m_nSequenceNumber);
    info.SequenceNumber = m_nSequenceNumber;
    const CTitleShotFifoInfo record{sizeof(CTitleShotInfoEx), info};
    return m_pShotFifo->CommitWrite(skipCb, cb, &record);
}

}  // namespace zeltv
