#include "components/toolkit/fifo/server_fifo_mgr.h"

#include <bit>

#include "components/toolkit/fifo/server_fifo.h"
#include "framework/os_services.h"

namespace zeltk {

STDMETHODIMP CZelRAMServerFifoMgr::CreateFifo(ULONG Kind, LONG Size, CFifoTicket* pTicket) {
    return CreateFifoEx(Kind, Size, pTicket, 0);
}

STDMETHODIMP CZelRAMServerFifoMgr::CreateFifo(ULONG Kind, LONGLONG Size, CFifoTicket* pTicket) {
    return CreateFifoEx(Kind, Size, pTicket, 0);
}

STDMETHODIMP CZelRAMServerFifoMgr::CreateFifoEx(ULONG /*Kind*/, LONGLONG Size, CFifoTicket* pTicket,
                                                ULONG /*CreateParam*/) {
    if (pTicket == nullptr) {
        return E_POINTER;
    }
    if (Size < 0) {
        return E_INVALIDARG;
    }
    if (Size > kMaxFifoBytes) {
        return E_OUTOFMEMORY;
    }
    return zel::Guarded([&] {
        const GUID guid = zel::OsCreateGuid();
        if (guid == GUID{}) {
            return E_OUTOFMEMORY;
        }
        const auto id = std::bit_cast<CTitleFifoId>(guid);
        ZEL_RETURN_IF_NOT_OK(m_pQueues->Add(id, pTicket->Writer, static_cast<uint32_t>(Size)));
        pTicket->Id = id;
        pTicket->Reader = GetOwnProcessIdentity();
        return S_OK;
    });
}

STDMETHODIMP CZelRAMServerFifoMgr::OpenServerFifo(CTitleFifoId* pId, IUnknown** ppReader) {
    if (zel::AnyNull(pId, ppReader)) {
        return E_POINTER;
    }
    *ppReader = nullptr;
    return zel::Guarded([&] {
        zel::ObjectPtr<CZelRAMServerFifo> reader;
        ZEL_RETURN_IF_NOT_OK(zel::CreateObject(reader));
        ZEL_RETURN_IF_NOT_OK(reader->Open(*m_pQueues, *pId));
        return zel::HandOutUnknown(reader, ppReader);
    });
}

}  // namespace zeltk
