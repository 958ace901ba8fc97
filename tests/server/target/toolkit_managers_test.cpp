#include "tests/support/scene.h"

namespace zeltest {
namespace {

CProcessIdentity ThisProcess() {
    FILETIME started{};
    FILETIME unused{};
    GetProcessTimes(GetCurrentProcess(), &started, &unused, &unused, &unused);
    return {GetCurrentProcessId(), LONGLONG{started.dwHighDateTime} << 32 | started.dwLowDateTime};
}

template <class Manager>
void ExpectQueueIsMadeAndOpened(const Board& board) {
    constexpr LONG kSize = 1 << 16;
    const auto manager = board.As<Manager>();
    EXPECT_EQ(As<IUnknown>(manager), board.As<IUnknown>());
    CFifoTicket ticket{ThisProcess(), {}, {}};
    EXPECT_RESULT(manager->CreateFifo(1, -1, &ticket), E_INVALIDARG);
    ASSERT_OK(manager->CreateFifo(1, kSize, &ticket));

    zel::ZelComPtr<IUnknown> reader;
    ASSERT_OK(manager->OpenServerFifo(&ticket.Id, reader.Put()));
    ULONG shots = 0;
    LONGLONG size = 0;
    LONGLONG other = 0;
    EXPECT_OK(As<IZelRAMServerFifoStat>(reader)->GetFifoStat(&shots, &size, &other, &other, &other));
    EXPECT_EQ(size, kSize);
}

TEST(TargetAsToolkitManager, MakesAndOpensQueuesThroughEveryInterface) {
    const Board board;
    ExpectQueueIsMadeAndOpened<IZelRAMServerFifoMgr>(board);
    ExpectQueueIsMadeAndOpened<IZelRAMServerFifoMgr2>(board);
    ExpectQueueIsMadeAndOpened<IZelRAMServerFifoMgrEx>(board);
    ExpectQueueIsMadeAndOpened<IZelRAMServerFifoMgr3>(board);
}

TEST(TargetAsToolkitManager, MakesAndOpensBlocks) {
    const Board board;
    const auto manager = board.As<IZelServerSharedRAMMgr>();
    CProcessIdentity client = ThisProcess();
    CTitleFifoId ids[] = {BareRegion(board).Id(), BareRegion(board).Id()};
    ++ids[0].Low;
    ++ids[1].High;
    zel::ZelComPtr<IUnknown> block;
    EXPECT_TRUE(FAILED(manager->OpenSharedRAM(&ids[0], block.Put())));
    ASSERT_OK(manager->CreateSharedRAM(&ids[0], 60, &client));
    ASSERT_OK(manager->CreateSharedRAMEx(&ids[1], 100, &client, 0));

    for (const auto& [id, expected] : {std::pair{&ids[0], 60}, {&ids[1], 100}}) {
        ASSERT_OK(manager->OpenSharedRAM(id, block.Put()));
        BYTE* address = nullptr;
        LONG size = 0;
        EXPECT_OK(As<IZelServerSharedRAM>(block)->GetBlock(&address, &size));
        EXPECT_EQ(size, expected);
    }
}

}  // namespace
}  // namespace zeltest
