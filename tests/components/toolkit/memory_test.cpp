#include <algorithm>
#include <span>

#include "tests/components/toolkit/toolkit_scene.h"

namespace zeltest {
namespace {

bool IsZero(std::span<const BYTE> bytes) {
    return std::ranges::all_of(bytes, [](BYTE value) { return value == 0; });
}

TEST(SharedBlock, StartsAsZerosAndIsTheSameOnBothSides) {
    const FifoScene scene(4096);
    const auto clientBlock = scene.client.MakeBlock(IdOf(scene.writer), 60);
    const auto serverBlock = scene.target->OpenBlock(IdOf(scene.writer));
    BYTE* clientBytes = nullptr;
    BYTE* serverBytes = nullptr;
    LONG clientSize = 0;
    LONG serverSize = 0;
    ASSERT_OK(clientBlock->GetBlock(&clientBytes, &clientSize));
    ASSERT_OK(serverBlock->GetBlock(&serverBytes, &serverSize));
    EXPECT_EQ(clientSize, 60);
    EXPECT_EQ(serverSize, 60);
    EXPECT_TRUE(IsZero({clientBytes, 60}));
    serverBytes[59] = 9;
    EXPECT_EQ(clientBytes[59], 9);
}

TEST(SharedBlock, RefusesBadSizesAndIdentities) {
    const auto target = MakeTarget();
    const ToolkitClient client(target.Get());
    const ULONGLONG own = GetCurrentProcessId();
    const auto taken = client.MakeBlock({own, 1}, 60);
    struct {
        CTitleFifoId id;
        ULONG size;
        HRESULT result;
    } cases[] = {
        {{own, 1}, 60, zel::HResultFromWin32(ERROR_ALREADY_EXISTS)},
        {{0, 0}, 60, E_INVALIDARG},
        {{own, 2}, 0, E_INVALIDARG},
        {{own, 2}, 0xFFFFFFFF, E_OUTOFMEMORY},
    };
    zel::ZelComPtr<IUnknown> block;
    for (auto& asked : cases) {
        SCOPED_TRACE(testing::Message() << asked.id.High << ", " << asked.size);
        EXPECT_RESULT(client.blocks->CreateSharedRAM(&asked.id, asked.size, block.Put()), asked.result);
    }
    EXPECT_RESULT(zel::ZelComPtr<IZelServerSharedRAMMgr>(target)->OpenSharedRAM(&cases[2].id, block.Put()),
                  zel::kNotFound);
}

TEST(LockedMemory, KeepsOneBufferForItsLife) {
    // Far more than a process may lock unless it has been given the right.
    constexpr ULONG kSize = 32 * 1024 * 1024 + 1;
    auto memory = Create<IZelLockedMemory>(zeltk::CLINFO_ZelLockedMemory.clsid);
    BYTE* buffer = nullptr;
    ULONG size = 0;
    EXPECT_RESULT(memory->GetBuffer(&buffer, &size), E_UNEXPECTED);
    EXPECT_RESULT(memory->Allocate(0, 0), E_INVALIDARG);
    ASSERT_OK(memory->Allocate(kSize, kSize));
    EXPECT_RESULT(memory->Allocate(16, 16), E_UNEXPECTED);
    ASSERT_OK(memory->GetBuffer(&buffer, &size));
    ASSERT_EQ(size, kSize);
    EXPECT_TRUE(IsZero({buffer, size}));
    buffer[kSize - 1] = 1;

    memory.Release();
    MEMORY_BASIC_INFORMATION pages{};
    VirtualQuery(buffer, &pages, sizeof(pages));
    EXPECT_EQ(pages.State, static_cast<DWORD>(MEM_FREE));
}

}  // namespace
}  // namespace zeltest
