#include "interfaces/toolkit_interfaces.h"
#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

class RegionCreation : public testing::Test {
protected:
    // No frame runs, so no shot ever leaves the queue.
    static int ShotsThatFit(const Region& region) {
        int shots = 0;
        while (shots < 100 && region.AddShot(Picture::Solid(256, 128, kRed)) == S_OK) {
            ++shots;
        }
        return shots;
    }

    Board m_Board{{.width = 256, .height = 128}};
    Client m_Client{m_Board};
};

TEST_F(RegionCreation, TellsTheQueueSizeAndRefusesANegativeOne) {
    zel::ZelComPtr<IUnknown> region;
    LONGLONG size = 0;
    ASSERT_OK(m_Client.As<IZelTitleSurface2>()->CreateTitleRectRegion(nullptr, 65536, 4096, &size, region.Put()));
    EXPECT_EQ(size, 65536);

    zel::ZelComPtr<IUnknown> none;
    EXPECT_RESULT(m_Client.As<IZelTitleSurface>()->CreateTitleRectRegion(nullptr, -1, -1, none.Put()), E_INVALIDARG);
    EXPECT_RESULT(m_Client.As<IZelTitleSurface>()->CreateTitleRectRegion(nullptr, 1, 1, nullptr), E_POINTER);
    EXPECT_EQ(m_Board.RegionCount(), 1);
}

// What would pass for a published placement of all zeros, were it not a byte short.
HRESULT WINAPI GiveShortBlock(IUnknown* /*block*/, BYTE** address, LONG* size) {
    static CRegionInfoBlock block{1, {}, 1, 1};
    *address = reinterpret_cast<BYTE*>(&block);
    return zel::Answer(size, sizeof(block) - 1);
}

TEST_F(RegionCreation, DoesWithoutASharedBlockThatIsTooSmall) {
    constexpr int kGetBlock = 4;
    const auto manager = Create<IZelClientSharedRAMMgr>(zeltk::CLINFO_ZelClientSharedRAMMgr.clsid);
    CTitleFifoId id{GetCurrentProcessId(), GetTickCount64()};
    zel::ZelComPtr<IUnknown> anyBlock;
    ASSERT_OK(manager->AttachServer(m_Board.Target()));
    ASSERT_OK(manager->CreateSharedRAM(&id, 1, anyBlock.Put()));
    const CMethodRedirect blocks(As<IZelClientSharedRAM>(anyBlock).Get(), kGetBlock, GiveShortBlock);

    const Region region = m_Client.AddRegion({8, 4, 40, 20}, 1);
    EXPECT_EQ(RectOf(region.Placement()), (Rect{8, 4, 40, 20}));
    ASSERT_OK(region.AddShot(Picture::Solid(32, 16, kRed)));
    EXPECT_EQ(m_Board.Render().At(8, 4), kRed);
}

TEST_F(RegionCreation, GivesABackgroundTheFrameItsNameAndRoomForItsShots) {
    const Region background = m_Client.CreateBackground(L"Camera", -5, 0, 3);
    EXPECT_EQ(RectOf(background.Placement()), (Rect{0, 0, 256, 128}));
    EXPECT_EQ(background.Placement().z, -5);
    zel::ZelComBSTR name;
    ASSERT_OK(background.As<IZelTitleRegionName>()->GetTitleRegionName(name.Put()));
    EXPECT_TRUE(name == L"Camera");
    EXPECT_EQ(ShotsThatFit(background), 3);
    EXPECT_EQ(ShotsThatFit(m_Client.CreateBackground(L"Empty", -6, 0, 0)), 0);

    // Room for three shots of deep YUV is room for six of the device's UYVY.
    m_Board.AcceptEveryPixelType();
    EXPECT_EQ(ShotsThatFit(m_Client.CreateBackground(L"Deep", -7, 0, 3)), 6);
}

TEST_F(RegionCreation, OfABackgroundThatIsRefusedLeavesNothingBehind) {
    const Region title = m_Client.AddRegion({0, 0, 16, 16}, 1);
    title.Name(L"Title");
    const struct {
        const char* what;
        const wchar_t* name;
        LONG z;
        LONG frames;
        HRESULT result;
    } cases[] = {
        {"a depth that is taken", L"Camera", 1, 2, E_INVALIDARG},
        {"the name of a title", L"Title", 2, 2, E_ACCESSDENIED},
        {"a negative count of frames", L"Camera", 2, -1, E_INVALIDARG},
        {"more frames than any queue holds", L"Camera", 2, MAXLONG, E_OUTOFMEMORY},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.what);
        IUnknown* region = m_Client.Target();
        EXPECT_RESULT(m_Client.As<IZelTitleSurfaceBackground>()->CreateTitleBackgroundRegion(
                          Bstr(refused.name), refused.z, 0, refused.frames, &region),
                      refused.result);
        EXPECT_EQ(region, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return m_Board.RegionCount() == 1; }));
    }
}

}  // namespace
}  // namespace zeltest
