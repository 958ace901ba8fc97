#include "components/toolkit/block/client_shared_ram_mgr.h"

#include "components/toolkit/memory/client_segment.h"
#include "components/toolkit/watching/process.h"

namespace zeltk {
namespace {

// The client's view of a block. It never changes once it is open.
class CZelClientSharedRAM : public zel::ZelComObjectRoot<CZelClientSharedRAM, &zel::CLINFO_NULL>,
                            public IZelClientSharedRAM {
public:
    using Interfaces = zel::InterfaceList<IZelClientSharedRAM>;

    HRESULT Open(const CTitleFifoId& id, ULONG size) {
        m_nSize = size;
        return m_Segment.Open(CSharedName(SharedKind::kBlock, id), size);
    }

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }

    STDMETHODIMP GetBlock(BYTE** ppAddress, LONG* pSize) override {
        ZEL_RETURN_IF_NOT_OK(zel::Answer(ppAddress, m_Segment.Body()));
        return zel::Answer(pSize, m_nSize);
    }

private:
    CClientSegment m_Segment;
    ULONG m_nSize = 0;
};

}  // namespace

STDMETHODIMP CZelClientSharedRAMMgr::CreateSharedRAM(CTitleFifoId* pId, ULONG Size, IUnknown** ppBlock) {
    if (zel::AnyNull(pId, ppBlock)) {
        return E_POINTER;
    }
    *ppBlock = nullptr;
    // The view comes first, so that no lack of memory here strands a block on the board.
    zel::ObjectPtr<CZelClientSharedRAM> block;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(block));

    zel::ZelComPtr<IZelServerSharedRAMMgr> server;
    ZEL_RETURN_IF_NOT_OK(m_Server.Fetch(server));
    CProcessIdentity process = GetOwnProcessIdentity();
    ZEL_RETURN_IF_NOT_OK(server->CreateSharedRAM(pId, Size, &process));
    ZEL_RETURN_IF_NOT_OK(block->Open(*pId, Size));
    return zel::HandOutUnknown(block, ppBlock);
}

}  // namespace zeltk
