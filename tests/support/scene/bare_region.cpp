#include "tests/support/scene/bare_region.h"

#include <algorithm>

#include "tests/support/scene/pixel_types.h"

namespace zeltest {

BareRegion::BareRegion(const Board& board) : m_pSurface(board.As<IZelTitleServerSurface>()) {
    constexpr LONGLONG kQueueBytes = 1 << 18;
    const auto queues = Create<IZelRAMClientFifoMgr>(zeltk::CLINFO_ZelRAMClientFifoMgr.clsid);
    Require(queues->AttachServer(board.Target()), "AttachServer");
    zel::ZelComPtr<IUnknown> queue;
    Require(queues->CreateFifo(1, kQueueBytes, kQueueBytes, kQueueBytes, nullptr, queue.Put()), "CreateFifo");
    Require(zeltest::As<IZelRAMFifoId>(queue)->GetFifoId(&m_Id), "GetFifoId");
    m_pQueue = zeltest::As<IZelRAMClientFifo>(queue);

    const auto blocks = Create<IZelClientSharedRAMMgr>(zeltk::CLINFO_ZelClientSharedRAMMgr.clsid);
    Require(blocks->AttachServer(board.Target()), "AttachServer");
    Require(blocks->CreateSharedRAM(&m_Id, sizeof(CRegionInfoBlock), m_pBlock.Put()), "CreateSharedRAM");
}

BareRegion::BareRegion(const Board& board, const Rect& rect, LONG z) : BareRegion(board) {
    Require(CreateServerRegion(), "CreateTitleRectRegion");
    CRegionInfo info = PlacementOf(rect, z);
    info.alfa = 255;
    const auto fields = static_cast<CZelTitleRegionPlacementFlds>(ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa);
    CZelTitleRegionPlacementFlds refused{};
    Require(m_pRegion->SetParameters(fields, &refused, &info), "SetParameters");
    Require(m_pRegion->SetActive(1, 1, 0), "SetActive");
}

HRESULT BareRegion::CreateServerRegion() {
    zel::ZelComPtr<IUnknown> region;
    ZEL_RETURN_IF_NOT_OK(m_pSurface->CreateTitleRectRegion(Holder(), &m_Id, region.Put()));
    return zel::Query(region, m_pRegion);
}

void BareRegion::Show(const Picture& picture, LONG shot, ULONG infoSize) const {
    const std::vector<BYTE> bytes = Encode(picture, TitleShotDataType_BGRA);
    const auto size = static_cast<ULONG>(bytes.size());
    BYTE* space = nullptr;
    Require(m_pQueue->GetWriteSpace(size, size, &space, nullptr, 0), "GetWriteSpace");
    std::ranges::copy(bytes, space);
    const CTitleShotFifoInfo info{infoSize,
                                  {shot, TitleShotDataType_BGRA, shot, picture.Width(), picture.Height(), 255, 1}};
    Require(m_pQueue->CommitWrite(0, size, &info), "CommitWrite");
}

}  // namespace zeltest
