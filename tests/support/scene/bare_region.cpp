#include "tests/support/scene/bare_region.h"

#include <algorithm>

#include "tests/support/scene/pixel_types.h"

namespace zeltest {

BareRegion::BareRegion(IUnknown* target) : m_pSurface(zeltest::As<IZelTitleServerSurface>(target)) {
    constexpr LONGLONG kQueueBytes = 1 << 18;
    const auto queues = Create<IZelRAMClientFifoMgr>(zeltk::CLINFO_ZelRAMClientFifoMgr.clsid);
    Require(queues->AttachServer(target), "AttachServer");
    zel::ZelComPtr<IUnknown> queue;
    Require(queues->CreateFifo(1, kQueueBytes, kQueueBytes, kQueueBytes, nullptr, queue.Put()), "CreateFifo");
    Require(zeltest::As<IZelRAMFifoId>(queue)->GetFifoId(&m_Id), "GetFifoId");
    m_pQueue = zeltest::As<IZelRAMClientFifo>(queue);

    const auto blocks = Create<IZelClientSharedRAMMgr>(zeltk::CLINFO_ZelClientSharedRAMMgr.clsid);
    Require(blocks->AttachServer(target), "AttachServer");
    Require(blocks->CreateSharedRAM(&m_Id, sizeof(CRegionInfoBlock), m_pBlock.Put()), "CreateSharedRAM");
}

BareRegion::BareRegion(IUnknown* target, const Rect& rect, LONG z) : BareRegion(target) {
    Require(CreateServerRegion(), "CreateTitleRectRegion");
    CRegionInfo info = PlacementOf(rect, z);
    info.alfa = 255;
    const auto fields = static_cast<CZelTitleRegionPlacementFlds>(ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa);
    CZelTitleRegionPlacementFlds refused{};
    Require(m_pRegion->SetParameters(fields, &refused, &info), "SetParameters");
    Require(m_pRegion->SetActive(1, 1, 0), "SetActive");
}

HRESULT BareRegion::CreateServerRegion(IUnknown* holder) {
    zel::ZelComPtr<IUnknown> region;
    ZEL_RETURN_IF_NOT_OK(m_pSurface->CreateTitleRectRegion(holder != nullptr ? holder : Holder(), &m_Id, region.Put()));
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
