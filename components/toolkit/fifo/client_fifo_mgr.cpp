#include "components/toolkit/fifo/client_fifo_mgr.h"

#include "components/toolkit/fifo/client_fifo.h"
#include "components/toolkit/watching/process.h"

namespace zeltk {

STDMETHODIMP CZelRAMClientFifoMgr::CreateFifo(ULONG Kind, LONGLONG Size, LONGLONG MinSize, LONGLONG MinShotSize,
                                              LONGLONG* pRealSize, IUnknown** ppFifo) {
    zel::Answer(pRealSize, 0);
    ZEL_RETURN_IF_NOT_OK(zel::Answer(ppFifo, nullptr));
    if (Size < 0 || MinSize < 0 || MinShotSize < 0) {
        return E_INVALIDARG;
    }
    // The writer comes first, so that no lack of memory here strands a queue on the board.
    zel::ObjectPtr<CZelRAMClientFifo> fifo;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(fifo));

    const LONGLONG least = std::max(MinSize, MinShotSize);
    LONGLONG size = std::max(std::min(Size, kMaxFifoBytes), least);
    CFifoTicket ticket{};
    ZEL_RETURN_IF_NOT_OK(RequestFifo(Kind, size, least, ticket));
    ZEL_RETURN_IF_NOT_OK(fifo->Open(ticket, static_cast<uint32_t>(size)));
    zel::Answer(pRealSize, size);
    return zel::HandOutUnknown(fifo, ppFifo);
}

// Halves the size for as long as the board cannot spare it.
HRESULT CZelRAMClientFifoMgr::RequestFifo(ULONG kind, LONGLONG& size, LONGLONG least, CFifoTicket& ticket) const {
    zel::ZelComPtr<IZelRAMServerFifoMgr2> server;
    ZEL_RETURN_IF_NOT_OK(m_Server.Fetch(server));
    while (true) {
        ticket.Writer = GetOwnProcessIdentity();
        const HRESULT result = server->CreateFifo(kind, size, &ticket);
        // A queue that can hold nothing is no stand-in for one that was asked for.
        if (result != E_OUTOFMEMORY || size <= std::max<LONGLONG>(least, kSpaceAlignment)) {
            return result;
        }
        size = std::max(size / 2, least);
    }
}

}  // namespace zeltk
