#include <array>
#include <thread>

#include "tests/support/callback_listener.h"
#include "tests/support/child_process.h"

namespace zeltest {
namespace {

std::string ToText(CLSID clsid) {
    return zel::GuidToString(clsid);
}

// Sends the class of its target manager, then renders a frame for each message and replies with the blue of its first
// pixel. With an argument, it publishes its target in the Running Object Table.
const CChildRole kServingBoard("serving-board", [](CChannel& parent, const Arguments& published) {
    Board board;
    board.SetSound();
    board.SetProperty(ZelServerTargetProperty_EnableROTRegistration, published.empty() ? 0 : 1);
    parent.Send(ToText(board.Publish()));
    while (!parent.Receive().empty()) {
        parent.Send(std::to_string(board.Render().At(0, 0).b));
    }
});

int BlueOfNextFrame(CChildProcess& board) {
    board.Channel().Send("render");
    return std::stoi(board.Channel().Receive());
}

TEST(Clients, ReachABoardThatIsPublishedInTheRunningObjectTable) {
    CChildProcess board(kServingBoard, {"published"});
    const Client client(ToClsid(board.Channel().Receive()));
    const Region region = client.AddRegion({0, 0, 4, 4}, 1);
    for (const uint8_t blue : {10, 20, 30, 40, 50, 60, 70, 80}) {
        ASSERT_OK(region.AddShot(Picture::Solid(4, 4, {blue, 0, 0, 255})));
        EXPECT_EQ(BlueOfNextFrame(board), blue);
    }
}

TEST(Clients, WriteABackgroundStraightIntoTheMemoryOfAnotherProcess) {
    CChildProcess board(kServingBoard);
    const Client client(ToClsid(board.Channel().Receive()));
    const Region background = client.CreateBackground(L"Camera", -1);
    background.SetAlpha(255);
    background.Activate();

    const std::vector<BYTE> bytes = Encode(Picture::Solid(64, 48, {100, 100, 100, 255}), TitleShotDataType_UYVY);
    const auto size = static_cast<ULONG>(bytes.size());
    signed char available = 0;
    BYTE* space = nullptr;
    ULONG granted = 0;
    ASSERT_OK(background->CheckIfShotSpaceAvailable(TitleShotDataType_UYVY, &available));
    ASSERT_EQ(available, 1);
    ASSERT_OK(background->GetShotBuff(size, size, &space, &granted, 0));
    std::ranges::copy(bytes, space);
    CTitleShotInfo info{TitleShotDataType_UYVY, 0, 64, 48};
    ASSERT_OK(background->ConfirmShotSize(0, size, &info));
    EXPECT_NEAR(BlueOfNextFrame(board), 100, kYuvTolerance);
}

TEST(Clients, ThatConnectInASingleThreadedApartmentServeOtherThreads) {
    CChildProcess board(kServingBoard);
    const CLSID manager = ToClsid(board.Channel().Receive());
    std::thread([&] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            const Client client(manager);
            const Region region = client.AddRegion({0, 0, 4, 4}, 1);
            std::thread([&] {
                const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                region.Show(Picture::Solid(4, 4, kBlue));
                EXPECT_EQ(BlueOfNextFrame(board), 255);
                const Region cover = client.AddRegion({0, 0, 4, 4}, 2);
                cover.Show(Picture::Solid(4, 4, kRed));
                EXPECT_EQ(BlueOfNextFrame(board), 0);
            }).join();
        }
        CoUninitialize();
    }).join();
}

// Leaves the multithreaded apartment that every child starts in, so that only the threads below, and what the library
// holds, keep that apartment in being. It makes a region in a single-threaded apartment. For each message, a new thread
// of the multithreaded apartment takes the region off air and back on with a picture whose blue is the message's
// number; then it replies. At the end it releases all in the single-threaded apartment.
const CChildRole kApartmentHopper("apartment-hopper", [](CChannel& parent, const Arguments& arguments) {
    CoUninitialize();
    std::thread([&] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            const Client client(ToClsid(arguments.at(0)));
            const Region region = client.AddRegion({0, 0, 4, 4}, 1);
            for (std::string blue = parent.Receive(); !blue.empty(); blue = parent.Receive()) {
                std::thread([&] {
                    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                    region.Deactivate();
                    region.Activate();
                    EXPECT_OK(region.AddShot(Picture::Solid(4, 4, {static_cast<uint8_t>(std::stoi(blue)), 0, 0, 255})));
                }).join();
                parent.Send("shown");
            }
        }
        CoUninitialize();
    }).join();
    ASSERT_OK(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
});

TEST(Clients, ThatCallFromThreadsOfAnApartmentThatComesAndGoesReachTheBoardEachTime) {
    CChildProcess board(kServingBoard);
    CChildProcess player(kApartmentHopper, {board.Channel().Receive()});
    for (const int blue : {10, 20, 30}) {
        player.Channel().Send(std::to_string(blue));
        ASSERT_EQ(player.Channel().Receive(), "shown");
        EXPECT_EQ(BlueOfNextFrame(board), blue);
    }
    EXPECT_EQ(player.Wait(), 0U);
    EXPECT_EQ(BlueOfNextFrame(board), 0);
}

TEST(Clients, OutliveTheirBoardAndStillReadThePlacementFromSharedMemory) {
    CChildProcess board(kServingBoard);
    const Client client(ToClsid(board.Channel().Receive()));
    const Region region = client.AddRegion({2, 4, 6, 8}, 1);
    board.Kill();

    CTargetParams params{};
    EXPECT_TRUE(FAILED(client.Target()->GetTargetParams(&params)));
    EXPECT_TRUE(FAILED(region->SetActive(0, 0, 0)));
    EXPECT_EQ(RectOf(region.Placement()), (Rect{2, 4, 6, 8}));
}

// Lends a region on the board that the argument names to its parent, whose calls then reach it through a proxy.
const CChildRole kLendingPlayer("lending-player", [](CChannel& parent, const Arguments& arguments) {
    const Client client(ToClsid(arguments.at(0)));
    const Region region = client.AddRegion({0, 0, 4, 4}, 1);
    parent.SendObject(region.As<IUnknown>().Get());
    parent.WaitUntilClosed();
});

TEST(Clients, RefuseAPictureFromAnotherProcessThatDoesNotSayHowLongItIs) {
    Board board;
    CChildProcess player(kLendingPlayer, {ToText(board.Publish())});
    const Region region(player.Channel().ReceiveObject().Get());
    std::vector<BYTE> red = Encode(Picture::Solid(4, 4, kRed), TitleShotDataType_BGRA);
    CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 4, 4, 255, 1};
    // Only the bytes that cb counts cross, so the rows that the stride and height describe have not.
    EXPECT_RESULT(region->AddShot(TitleShotDataType_BGRA, red.data(), 0, 16, &info, 0), E_INVALIDARG);
    EXPECT_RESULT(region.As<IZelTitleRegionEx2>()->AddShot(TitleShotDataType_BGRA, red.data(), 0, 16, &info, 0),
                  E_INVALIDARG);
    // So is a call that a proxy sends without checking it.
    EXPECT_RESULT(IZelTitleRegionEx2_RemoteAddShot_Proxy(region.As<IZelTitleRegionEx2>().Get(), TitleShotDataType_BGRA,
                                                         red.data(), 0, 16, &info, 0),
                  E_INVALIDARG);
    EXPECT_RESULT(IZelTitleRegionEx2_RemoteAddShot_Proxy(
                      reinterpret_cast<IZelTitleRegionEx2*>(region.As<IZelTitleRegionEx3>().Get()),
                      TitleShotDataType_BGRA, red.data(), 0, 16, &info, 0),
                  E_INVALIDARG);

    ASSERT_OK(region.AddShot(Picture::Solid(4, 4, kBlue)));
    EXPECT_TRUE(Matches(board.Render().Crop({0, 0, 4, 4}), Picture::Solid(4, 4, kBlue)));
}

// A board that lends the parent a region of its own. When told, it closes the region's holder and cleans up, and
// replies with the regions left.
const CChildRole kRegionLender("region-lender", [](CChannel& parent, const Arguments& /*arguments*/) {
    Board board;
    const BareRegion region(board, {0, 0, 4, 4}, 1);
    parent.SendObject(region.As<IUnknown>().Get());
    parent.Receive();
    Require(region.Holder()->Close(), "Close");
    Require(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners(), "ReleaseLostOwners");
    parent.Send(std::to_string(board.RegionCount()));
    parent.WaitUntilClosed();
});

// Only a region whose owner's process has ended is cut off from other processes.
TEST(Clients, ThatStillHoldARegionWhoseOwnerHasGoneAreDeniedAsInTheBoardsProcess) {
    CChildProcess board(kRegionLender);
    const zel::ZelComPtr<IZelTitleServerRegion> region(board.Channel().ReceiveObject());
    ASSERT_OK(region->SetActive(1, 1, 0));
    board.Channel().Send("close");
    ASSERT_EQ(board.Channel().Receive(), "0");

    CRegionInfo info{};
    LONG active = 0;
    LONG running = 0;
    EXPECT_RESULT(region->GetParameters(&info), E_ACCESSDENIED);
    EXPECT_RESULT(region->SetActive(1, 1, 0), E_ACCESSDENIED);
    EXPECT_RESULT(region->GetActive(&active, &running), E_ACCESSDENIED);
    EXPECT_OK(As<IZelTitleServerRegionProperties>(region)->SetTitleRegionProperty(
        ZelTitleRegionProperty_CustomDataSource, 1));
}

// Plays 48 bytes of sound from shot 10 on in a region named "Cam", and says so. Then it queues a shot for each message
// and replies whether the callback component has been loaded, until it is told to play on.
const CChildRole kCameraPlayer("camera-player", [](CChannel& parent, const Arguments& arguments) {
    const Client client(ToClsid(arguments.at(0)));
    const Region region = client.AddRegion({0, 0, 4, 4}, 1);
    region.Name(L"Cam");
    const auto sound = region.As<IZelTitleRegionSound>();
    std::array<BYTE, 8> samples{1, 2, 3, 4, 5, 6, 7, 8};
    ULONG added = 0;
    ASSERT_OK(sound->CreateSoundFifo(4));
    ASSERT_OK(sound->SetSoundShot(10));
    ASSERT_OK(sound->AddSound(8, samples.data(), &added, 0));
    ASSERT_OK(sound->AddSilence(40));
    parent.Send("playing");

    while (parent.Receive() == "shot") {
        region.Show(Picture::Solid(4, 4, kRed));
        parent.Send(GetModuleHandleW(L"ReportingCallback.dll") != nullptr ? "loaded" : "not yet");
    }
    ASSERT_OK(sound->AddSound(4, &samples[4], &added, 0));
});

TEST(Clients, HearFromTheCallbackComponentThatAnotherClientsRegionRunsForThem) {
    CChildProcess board(kServingBoard);
    const std::string manager = board.Channel().Receive();
    CChildProcess player(kCameraPlayer, {manager});
    ASSERT_EQ(player.Channel().Receive(), "playing");

    const Client registrant(ToClsid(manager));
    zel::ObjectPtr<CCallbackListener> listener;
    ASSERT_OK(zel::CreateObject(listener));
    listener->Register(registrant, L"Cam", NamedRegionCallbackType_Sound, L"meter");
    EXPECT_TRUE(WaitUntil([&] {
        BlueOfNextFrame(board);
        player.Channel().Send("shot");
        return player.Channel().Receive() != "not yet";
    }));
    player.Channel().Send("play on");
    EXPECT_EQ(player.Wait(), 0U);

    EXPECT_EQ(listener->Take(), (Events{"meter: init Cam", "meter: shot 10", "meter: silence 48",
                                        "meter: sound bytes 4 5 8", "meter: released"}));
    EXPECT_EQ(GetModuleHandleW(L"ReportingCallback.dll"), nullptr);
    listener->UnregisterClass();
}

}  // namespace
}  // namespace zeltest
