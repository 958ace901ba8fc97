#include "components/toolkit/block/server_shared_ram_mgr.h"

namespace zeltk {
namespace {

// Blocks are for parameters; pictures go through queues.
constexpr ULONG kMaxBlockBytes = 1024 * 1024;

// The board's view of a block. It is the block's one user for as long as it lives, and never changes once it is open.
class CZelServerSharedRAM : public zel::ZelComObjectRoot<CZelServerSharedRAM, &zel::CLINFO_NULL>,
                            public IZelServerSharedRAM {
public:
    using Interfaces = zel::InterfaceList<IZelServerSharedRAM>;

    HRESULT Open(CSegmentList<CServerSegment>& blocks, const CTitleFifoId& id) { return blocks.Acquire(id, m_pBlock); }

    void FinalRelease() {
        if (m_pBlock) {
            m_pBlock->Relinquish();
        }
    }

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }

    STDMETHODIMP GetBlock(BYTE** ppAddress, LONG* pSize) override {
        ZEL_RETURN_IF_NOT_OK(zel::Answer(ppAddress, m_pBlock->Body()));
        return zel::Answer(pSize, m_pBlock->BodyBytes());
    }

private:
    std::shared_ptr<CServerSegment> m_pBlock;
};

}  // namespace

STDMETHODIMP CZelServerSharedRAMMgr::CreateSharedRAM(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient) {
    return CreateSharedRAMEx(pId, Size, pClient, 0);
}

STDMETHODIMP CZelServerSharedRAMMgr::CreateSharedRAMEx(CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient,
                                                       ULONG /*CreateParam*/) {
    if (zel::AnyNull(pId, pClient)) {
        return E_POINTER;
    }
    if (Size == 0 || *pId == CTitleFifoId{}) {
        return E_INVALIDARG;
    }
    if (Size > kMaxBlockBytes) {
        return E_OUTOFMEMORY;
    }
    return zel::Guarded([&] { return m_pBlocks->Add(*pId, *pClient, SharedKind::kBlock, Size); });
}

STDMETHODIMP CZelServerSharedRAMMgr::OpenSharedRAM(CTitleFifoId* pId, IUnknown** ppBlock) {
    if (zel::AnyNull(pId, ppBlock)) {
        return E_POINTER;
    }
    *ppBlock = nullptr;
    return zel::Guarded([&] {
        zel::ObjectPtr<CZelServerSharedRAM> block;
        ZEL_RETURN_IF_NOT_OK(zel::CreateObject(block));
        ZEL_RETURN_IF_NOT_OK(block->Open(*m_pBlocks, *pId));
        return zel::HandOutUnknown(block, ppBlock);
    });
}

}  // namespace zeltk
