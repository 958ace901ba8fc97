/*
 * Follows what a board keeps for its clients and regions, and what becomes of it when an owner
 * goes. Closing a holder marks its owner as gone, and a clean-up, asked for by ReleaseLostOwners
 * or brought on by other requests, then frees its regions. Region objects can outlive that and
 * must answer with a denial. The last two tests let requests, releases and closings run against
 * frames rendered without pause, and afterwards check that nothing is left behind.
 */
#include <atomic>
#include <thread>

#include "framework/os_services.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

constexpr Rect kSquare{0, 0, 16, 16};

// Renders without a pause for as long as it lives.
std::jthread KeepRendering(Board& board) {
    // The destructor of the thread asks it to stop and joins it, so the result must be declared
    // after the board in order to end before it.
    return std::jthread([&board](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            board.Render();
            SwitchToThread();
        }
    });
}

// One request of each kind that touches what the clean-up frees.
std::vector<HRESULT> MakeRequests(const BareRegion& region) {
    CRegionInfo info{};
    CZelTitleRegionPlacementFlds refused{};
    LONG active = 0;
    LONG running = 0;
    ULONG added = 0;
    BYTE bytes[8 * 8 * 4]{};
    // A braced list is evaluated from left to right. GetParameters thus fills info before
    // SetParameters and the custom data use it, and its result, the first, tells whether the
    // region was gone before the other requests began.
    return {region->GetParameters(&info),
            region->SetParameters(ZelTRG_CurrShot, &refused, &info),
            region->SetActive(1, 1, 0),
            region->GetActive(&active, &running),
            region->FlushShots(-1),
            region.As<IZelTitleServerPreview>()->GetPreviewShot(8, 8, TitleShotDataType_BGRA, sizeof(bytes), bytes),
            region.As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(L"racer")),
            region.As<IZelTitleServerRegionSound>()->CreateSoundFifo(4),
            region.As<IZelTitleServerRegionSound>()->AddSound(sizeof(bytes), bytes, &added, 0),
            region.As<IZelTitleServerRegionCustomData2>()->AddCustomDataBuff(0, 0, info.CurrShot, bytes, sizeof(bytes)),
            region.As<IZelTitleServerRegionWaitShot>()->SetNoWaitShot(1)};
}

std::vector<std::wstring> OwnerNames(const Board& board) {
    const auto owners = Create<IZelResourcesOwnersInfoCollection>(zeltk::CLINFO_ZelResourcesOwnersInfoCollection.clsid);
    EXPECT_OK(board.As<IZelResourceServerOwnersInfo>()->GetOwnersInfo(owners.Get()));
    std::vector<std::wstring> names;
    zel::ZelComBSTR name;
    // The number of names found so far is the next index, and the first answer other than S_OK
    // ends the list.
    while (owners->GetOwnerInfo(static_cast<ULONG>(names.size()), nullptr, nullptr, nullptr, name.Put()) == S_OK) {
        names.emplace_back(name.View());
    }
    return names;
}

TEST(Connections, AreCountedUntilTheirClientsGo) {
    Board board;
    Client first(board);
    const Client second(board);
    Region region = first.CreateRegion();
    region.Name(L"logo");
    EXPECT_EQ(board.ClientCount(), 2);
    EXPECT_EQ(board.RegionCount(), 1);
    // Clients are owners as well as regions, so two clients and one region make three entries.
    EXPECT_EQ(OwnerNames(board), (std::vector<std::wstring>{L"logo", L"", L""}));

    region.Release();
    first.Release();
    EXPECT_EQ(OwnerNames(board).size(), 1U);
    // The list is already down to one entry, but the counts may follow later and are polled.
    EXPECT_TRUE(WaitUntil([&] { return board.ClientCount() == 1 && board.RegionCount() == 0; }));

    LONG count = 0;
    const auto connections = board.As<IZelTitleServerTargetConnect>();
    EXPECT_RESULT(connections->Connect(nullptr), E_POINTER);
    EXPECT_TRUE(FAILED(connections->Connect(board.RenderHelper())));
    EXPECT_RESULT(connections->GetConnectionCounts(&count, nullptr), E_POINTER);
    EXPECT_RESULT(board.As<IZelResourceServerOwnersInfo>()->GetOwnersInfo(nullptr), E_INVALIDARG);
    EXPECT_EQ(board.ClientCount(), 1);
}

// The owner is told the name after the region has taken it, and is told that a refused name leaves none.
TEST(Connections, AnOwnerBearsTheNameThatItsRegionIsBoundTo) {
    Board board;
    const Client client(board);
    const Region first = client.CreateRegion();
    const Region second = client.CreateRegion();
    first.Name(L"logo");
    second.Name(L"clock");
    EXPECT_EQ(OwnerNames(board), (std::vector<std::wstring>{L"logo", L"clock", L""}));
    EXPECT_RESULT(first.As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(L"RAux logo")), E_OUTOFMEMORY);
    // The refusal also costs the region its former name, while the neighbour keeps its own.
    EXPECT_EQ(OwnerNames(board), (std::vector<std::wstring>{L"", L"clock", L""}));
    first.Name(L"ticker");
    second.Name(L"");
    EXPECT_EQ(OwnerNames(board), (std::vector<std::wstring>{L"ticker", L"", L""}));
}

TEST(Connections, AnOwnerForgetsTheNameOfARegionThatIsReset) {
    Board board;
    const BareRegion region(board, kSquare, 1);
    ASSERT_OK(region.As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(L"logo")));
    EXPECT_EQ(OwnerNames(board), std::vector<std::wstring>{L"logo"});
    ASSERT_OK(region->ResetRegion());
    // The entry itself stays, since the owner is still there.
    EXPECT_EQ(OwnerNames(board), std::vector<std::wstring>{L""});
}

TEST(Connections, CleanUpTakesEveryRegionOfAnOwnerAndNoOther) {
    Board board;
    const BareRegion leaving(board, kSquare, 2);
    ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->Connect(leaving.Holder()));
    const BareRegion queues[] = {BareRegion(board), BareRegion(board)};
    // These references last to the end of the test, so the two regions can only go through the
    // clean-up and not because they were released.
    std::vector<zel::ZelComPtr<IUnknown>> neighbours;
    for (const BareRegion& queue : queues) {
        CTitleFifoId id = queue.Id();
        // The regions are made with the leaving holder, which gives that owner three regions in
        // all.
        ASSERT_OK(board.As<IZelTitleServerSurface>()->CreateTitleRectRegion(leaving.Holder(), &id,
                                                                            neighbours.emplace_back().Put()));
    }
    const BareRegion staying(board, kSquare, 1);
    leaving.Show(Picture::Solid(16, 16, kRed), 0);
    staying.Show(Picture::Solid(16, 16, kBlue), 0);
    // Depth 2 covers depth 1, so blue can appear only once the upper region is gone.
    EXPECT_EQ(board.Render().At(0, 0), kRed);

    ASSERT_OK(leaving.Holder()->Close());
    EXPECT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    EXPECT_EQ(board.ClientCount(), 0);
    EXPECT_EQ(board.RegionCount(), 1);
    EXPECT_EQ(board.Render(0).At(0, 0), kBlue);
}

TEST(Connections, RegionOfAGoneOwnerAnswersForItsPropertiesOnly) {
    Board board;
    const BareRegion region(board, kSquare, 1);
    ASSERT_OK(region.Holder()->Close());
    // Any request that carries a holder cleans up first, which frees the depth for the newcomer.
    const BareRegion successor(board, kSquare, 1);

    for (const HRESULT result : MakeRequests(region)) {
        EXPECT_RESULT(result, E_ACCESSDENIED);
    }
    EXPECT_RESULT(region->FlushAllShots(), E_ACCESSDENIED);
    EXPECT_RESULT(region->KeepPictureAlive(1, 0), E_ACCESSDENIED);
    EXPECT_RESULT(region->ResetRegion(), E_ACCESSDENIED);
    EXPECT_RESULT(region->SetBackground(nullptr, -1, 0), E_ACCESSDENIED);
    // The owner is checked before the arguments, so even a null pointer gets the denial.
    EXPECT_RESULT(region->GetParameters(nullptr), E_ACCESSDENIED);
    EXPECT_OK(region.As<IZelTitleServerRegionProperties>()->SetTitleRegionProperty(
        ZelTitleRegionProperty_CustomDataSource, 1));
}

TEST(Connections, RequestsThatRaceTheCleanUpFinishOrAreDenied) {
    Board board;
    board.SetSound();
    board.AddCustomDataType(L"subtitles", {L"en"});
    const std::jthread frames = KeepRendering(board);
    for (int round = 0; round < 100; ++round) {
        const BareRegion region(board, kSquare, 1);
        region.Show(Picture::Solid(8, 8, kRed), 0);
        std::atomic<int> passes = 0;
        const auto request = [&] {
            // Each requesting thread has to enter COM before it makes calls.
            const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
            for (bool denied = false; !denied; ++passes) {
                const std::vector<HRESULT> results = MakeRequests(region);
                // A region that is gone stays gone, so if the first request is denied, the others
                // must be too. Otherwise the clean-up may fall between two requests, and a denial
                // is allowed at any later one.
                denied = results.front() == E_ACCESSDENIED;
                for (const HRESULT result : results) {
                    EXPECT_TRUE(denied ? result == E_ACCESSDENIED
                                       : SUCCEEDED(result) || result == E_ACCESSDENIED || result == E_PENDING)
                        << std::hex << result;
                }
            }
        };
        // Declared last, these threads are joined before the region and the counter they use are
        // destroyed. They end by themselves once the region is denied to them.
        const std::jthread requesters[] = {std::jthread(request), std::jthread(request)};
        // Closing after more than 0 to 4 passes, counted over both threads, moves the clean-up to
        // different points of the requests from round to round.
        EXPECT_TRUE(WaitUntil([&] { return passes > round % 5; }));
        EXPECT_OK(region.Holder()->Close());
        EXPECT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    }
    EXPECT_EQ(board.RegionCount(), 0);
}

TEST(Connections, RegionsThatAreReleasedUnderRunningFramesGiveTheTargetBack) {
    Board board;
    // Release returns the count that remains, so the pair reads it without changing it.
    const auto references = [&] {
        board.Target()->AddRef();
        return board.Target()->Release();
    };
    const ULONG before = references();
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    {
        const std::jthread frames = KeepRendering(board);
        for (int round = 0; round < 200; ++round) {
            BareRegion region(board, kSquare, 1);
            ASSERT_OK(region.As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(L"logo")));
            region.Show(Picture::Solid(8, 8, kRed), 0);
            // The holder is closed on this thread while the test releases the region, so the two
            // ways of ending a region meet in varying order.
            const std::jthread closing([&] { region.Holder()->Close(); });
            region.Release();
        }
    }
    // The rendering thread has been joined by now, so no running frame still holds the target.
    // What remains may be given back late, hence the polling.
    EXPECT_TRUE(WaitUntil([&] { return references() == before; })) << references() << " references, not " << before;
    EXPECT_EQ(board.RegionCount(), 0);
}

}  // namespace
}  // namespace zeltest
