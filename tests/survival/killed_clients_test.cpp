#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/child_process.h"
#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/allocation_ledger.h"
#include "tests/survival/trial.h"
#include "tests/survival/witness.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Rect kLogoPlace{32, 0, 64, 24};
constexpr Rect kTitlePlace{0, 24, 64, 48};

// Wine makes the address of a process's objects of its process id, which a new process often inherits from a killed
// one, and the board's first call back to it can then go astray. Up to one player in eighty has been seen to get this.
constexpr char kRefusedByWine[] = "ConnectLocalHost answered 0x80004002";

// Keeps a logo on air and plays one title after another, so that a kill may find it in any call.
const CChildRole kPlayer("player", [](CChannel& parent, const Arguments& arguments) {
    CLSID manager{};
    std::memcpy(&manager, arguments[0].data(), sizeof manager);
    parent.Send("started");
    std::optional<Client> connected;
    try {
        connected.emplace(manager);
    } catch (const std::runtime_error& error) {
        parent.Send(error.what());
        parent.WaitUntilClosed();
        return;
    }
    const Client& client = *connected;
    const Region logo = client.AddRegion(kLogoPlace, 1);
    logo.Show(Picture::Solid(kLogoPlace.Width(), kLogoPlace.Height(), kRed));
    parent.Send("on air");
    for (;;) {
        const Region title = client.AddRegion(kTitlePlace, 2);
        title.Name(L"Title");
        const Track track(title);
        for (int shot = 0; shot < 4; ++shot) {
            title.Show(Picture::Pattern(kTitlePlace.Width(), kTitlePlace.Height(), shot));
            track.Offer(std::vector<int16_t>(10'000), 5);
            Require(title.As<IZelTitleRegionCustomData2>()->AddCustomDataBSTR(0, 0, shot, Bstr(L"Caption")),
                    "AddCustomDataBSTR");
        }
    }
});

// The board's frame thread. It alone touches the witness and the picture.
class FrameLoop {
public:
    explicit FrameLoop(Board& board) : m_Board(board), m_Witness(board, {}) {
        EXPECT_TRUE(m_Witness.SeesNextFrame());
        m_Thread = std::jthread([this](const std::stop_token& stop) { EXPECT_NO_THROW(Run(stop)); });
    }

    bool ShowsOnlyTheWitness() const { return m_bOnlyWitness; }
    int64_t Frames() const { return m_nFrames; }

private:
    void Run(const std::stop_token& stop) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
        const Picture hole = m_Board.Blank().Crop(Witness::kPlace);
        for (; !stop.stop_requested(); ++m_nFrames) {
            ASSERT_TRUE(m_Witness.SeesNextFrame()) << "in frame " << m_nFrames;
            m_bOnlyWitness =
                Matches(m_Board.Frame().With(hole, Witness::kPlace.x0, Witness::kPlace.y0), m_Board.Blank());
            Sleep(5);
        }
    }

    Board& m_Board;
    Witness m_Witness;
    std::atomic<bool> m_bOnlyWitness = true;
    std::atomic<int64_t> m_nFrames = 0;
    std::jthread m_Thread;
};

// One in three is killed on its way to the air, the others while they play. False if the player could not connect, as
// Wine may keep one whose process id a killed player had; those killed on the way are not asked.
bool StartAndKill(const CLSID& manager, const FrameLoop& loop, Dice& dice, std::set<DWORD>& killedIds) {
    CChildProcess player(kPlayer, {std::string(reinterpret_cast<const char*>(&manager), sizeof manager)});
    EXPECT_EQ(player.Channel().Receive(), "started");
    bool connected = true;
    if (!dice.OneIn(3)) {
        const std::string news = player.Channel().Receive();
        connected = news == "on air";
        if (connected) {
            EXPECT_TRUE(WaitUntil([&] { return !loop.ShowsOnlyTheWitness(); }));
        } else {
            EXPECT_EQ(news, kRefusedByWine);
            EXPECT_TRUE(killedIds.contains(player.Id())) << "a refusal in process " << player.Id();
        }
    }
    Sleep(dice.Below(200));
    killedIds.insert(player.Id());
    player.Kill();
    EXPECT_EQ(player.Wait(), CChildProcess::kKilled);
    return connected;
}

// How soon a region leaves the air is printed and not asserted, because that depends on the machine's load.
TEST(KilledClients, LeaveTheAirAndNothingBehindWhileEveryFrameIsDelivered) {
    // Lists keep the room of their busiest moment, and a name its record, which may come after the first player.
    constexpr ledger::Holdings kSlack{24, 16'384};
    const int64_t kills = TrialCount(8);
    Dice dice(TrialSeed());
    ledger::Open();
    Board board;
    board.SetSound();
    board.AddCustomDataType(L"Captions", {L"Common"});
    const CLSID manager = board.Publish();
    const FrameLoop loop(board);
    const uint64_t mapped = MappedBytes();
    const int handles = OpenHandles();
    std::optional<ledger::Holdings> held;

    Clock::duration slowest{};
    int64_t refused = 0;
    std::set<DWORD> killedIds;
    for (int64_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("Kill " + std::to_string(kill));
        refused += StartAndKill(manager, loop, dice, killedIds) ? 0 : 1;
        const Clock::time_point killed = Clock::now();
        ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 1 && loop.ShowsOnlyTheWitness(); }));
        slowest = std::max(slowest, Clock::now() - killed);
        ASSERT_TRUE(WaitUntil([&] { return board.ClientCount() == 1 && MappedBytes() <= mapped; }))
            << board.ClientCount() << " clients, " << MappedBytes() - mapped << " bytes still mapped";
        held = held.value_or(ledger::Held());
    }
    // Whatever a dead client left behind would hold blocks, such as a region that its stub kept.
    ASSERT_TRUE(held);
    const ledger::Holdings allowed{held->blocks + kSlack.blocks, held->bytes + kSlack.bytes};
    EXPECT_TRUE(WaitUntil([&] { return !ledger::Held().Exceeds(allowed); }));
    std::cout << "Blocks " << held->blocks << " -> " << ledger::Held().blocks << ", bytes " << held->bytes << " -> "
              << ledger::Held().bytes << ", handles " << handles << " -> " << OpenHandles() << std::endl;
    std::cout << loop.Frames() << " frames; off the air after " << slowest / std::chrono::milliseconds(1)
              << " ms at most; " << refused << " players not connected" << std::endl;
    EXPECT_LE(refused, std::max<int64_t>(1, kills / 20));
}

// Plays titles one after another and ends each before the next, then waits to be killed.
const CChildRole kTitleEnder("title-ender", [](CChannel& parent, const Arguments& arguments) {
    CLSID manager{};
    std::memcpy(&manager, arguments[0].data(), sizeof manager);
    const Client client(manager);
    for (int title = 0; title < 5; ++title) {
        const Region region = client.AddRegion(kTitlePlace, 2);
        region.Name(L"Title");
        region.Show(Picture::Pattern(kTitlePlace.Width(), kTitlePlace.Height(), title));
    }
    parent.Send("ended");
    parent.WaitUntilClosed();
});

// The board let go of those titles while their client lived on, and still held their objects for its stubs.
TEST(KilledClients, LeaveNothingOfTheRegionsThatTheyEndedBefore) {
    constexpr ledger::Holdings kSlack{24, 16'384};
    const int64_t kills = TrialCount(6);
    ledger::Open();
    Board board;
    const CLSID manager = board.Publish();
    std::optional<ledger::Holdings> held;
    for (int64_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("Kill " + std::to_string(kill));
        CChildProcess ender(kTitleEnder, {std::string(reinterpret_cast<const char*>(&manager), sizeof manager)});
        ASSERT_EQ(ender.Channel().Receive(), "ended");
        ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
        ender.Kill();
        EXPECT_EQ(ender.Wait(), CChildProcess::kKilled);
        ASSERT_TRUE(WaitUntil([&] { return board.ClientCount() == 0; }));
        held = held.value_or(ledger::Held());
    }
    ASSERT_TRUE(held);
    const ledger::Holdings allowed{held->blocks + kSlack.blocks, held->bytes + kSlack.bytes};
    EXPECT_TRUE(WaitUntil([&] { return !ledger::Held().Exceeds(allowed); }));
    std::cout << "Blocks " << held->blocks << " -> " << ledger::Held().blocks << ", bytes " << held->bytes << " -> "
              << ledger::Held().bytes << std::endl;
}

// Puts a region on air on the board that it is sent, and sends back the board's own region object.
const CChildRole kRegionSharer("region-sharer", [](CChannel& parent, const Arguments& /*arguments*/) {
    const BareRegion region(parent.ReceiveObject().Get(), kTitlePlace, 2);
    region.Show(Picture::Solid(kTitlePlace.Width(), kTitlePlace.Height(), kRed), 0);
    parent.SendObject(region.As<IUnknown>().Get());
    parent.WaitUntilClosed();
});

// Holds a region of another client's, and answers each message with what a request of it answered.
const CChildRole kRegionWatcher("region-watcher", [](CChannel& parent, const Arguments& /*arguments*/) {
    const auto region = As<IZelTitleServerRegion>(parent.ReceiveObject());
    while (!parent.Receive().empty()) {
        LONG active = 0;
        LONG running = 0;
        parent.Send(std::to_string(static_cast<uint32_t>(region->GetActive(&active, &running))));
    }
});

// A region of a client on the board, and a process of its own that holds that region too.
class SharedRegion {
public:
    explicit SharedRegion(const Board& board) {
        m_Owner.Channel().SendObject(board.Target());
        m_Watcher.Channel().Send(m_Owner.Channel().Receive());
    }

    void KillOwner() { m_Owner.Kill(); }
    HRESULT AskWatcher() {
        m_Watcher.Channel().Send("GetActive");
        return static_cast<HRESULT>(std::stoul(m_Watcher.Channel().Receive()));
    }

private:
    CChildProcess m_Owner{kRegionSharer};
    CChildProcess m_Watcher{kRegionWatcher};
};

// Runs the board's own clean-up on a thread of a single-threaded apartment, inside a frame and so under the target's
// lock, which keeps the toolkit's watching thread, in the multithreaded apartment, from coming first.
void CleanUpInASingleThreadedApartment(
    Board& board, const std::function<void()>& beforeCleanUp, const std::function<void()>& afterCleanUp = [] {}) {
    std::thread([&] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        bool done = false;
        board.Settings().onCall = [&](Helper /*helper*/) {
            if (!std::exchange(done, true)) {
                beforeCleanUp();
                board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners();
                afterCleanUp();
            }
        };
        board.Render();
        board.Settings().onCall = nullptr;
        CoUninitialize();
    }).join();
}

// COM lets a thread cut off only the stubs of its own apartment, and a board's regions have theirs where its target
// serves them: here, in the multithreaded apartment. What stubs that are not cut hold is printed.
TEST(KilledClients, AreCutOffFromOtherProcessesByACleanUpOnAThreadOfASingleThreadedApartment) {
    const int64_t kills = TrialCount(4);
    ledger::Open();
    Board board;
    std::optional<ledger::Holdings> held;
    for (int64_t kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE("Kill " + std::to_string(kill));
        SharedRegion region(board);
        ASSERT_OK(region.AskWatcher());
        CleanUpInASingleThreadedApartment(board, [&] { region.KillOwner(); });
        EXPECT_EQ(board.RegionCount(), 0);
        EXPECT_RESULT(region.AskWatcher(), RPC_E_DISCONNECTED);
        held = held.value_or(ledger::Held());
    }
    ASSERT_TRUE(held);
    std::cout << "Bytes " << held->bytes << " -> " << ledger::Held().bytes << " after " << kills << " kills"
              << std::endl;
}

// Whatever the clean-up is refused on its way, a region whose stubs it could not cut is cut by a later one.
TEST(KilledClients, ThatACleanUpCouldNotCutOffAreCutOffLater) {
    ledger::Open();
    Board board;
    bool refusalMade = true;
    for (int64_t refused = 1; refusalMade && !HasFailure(); ++refused) {
        SCOPED_TRACE("Refusal " + std::to_string(refused));
        SharedRegion region(board);
        ASSERT_OK(region.AskWatcher());
        const auto refuse = [&] {
            region.KillOwner();
            ledger::Refuse(refused);
        };
        CleanUpInASingleThreadedApartment(board, refuse, [&] { refusalMade = ledger::Relent(); });
        ASSERT_TRUE(WaitUntil([&] {
            CleanUpInASingleThreadedApartment(board, [] {});
            return board.RegionCount() == 0;
        }));
        EXPECT_RESULT(region.AskWatcher(), RPC_E_DISCONNECTED);
    }
}

}  // namespace
}  // namespace zeltest
