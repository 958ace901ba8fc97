// Clients that leave much behind at once: many regions, long names, full queues and data queued far ahead, taken off
// the air when the client exits, is killed or releases them. Whatever leaves, the frames go on time, and a client that
// lives on gets back to where the board was before its regions.

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/child_process.h"
#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/timed_board.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 8;

// How the attacker lets its regions go once it has said "done".
enum class Leaving { kExits, kIsKilled, kReleases };

Leaving LeavingOf(const std::string& text) {
    return static_cast<Leaving>(std::stoi(text));
}

// A process that exits does so without releasing anything. One that releases its regions lives on until the board has
// taken them.
void Leave(CChannel& parent, Leaving leaving, std::vector<Region>& regions) {
    parent.Send("done");
    if (leaving == Leaving::kExits) {
        ExitProcess(0);
    }
    if (leaving == Leaving::kReleases) {
        regions.clear();
    }
    parent.WaitUntilClosed();
}

Ending EndingOf(Leaving leaving) {
    switch (leaving) {
    case Leaving::kIsKilled:
        return Ending::kKilled;
    case Leaving::kReleases:
        return Ending::kAfterItsRegions;
    default:
        return Ending::kByItself;
    }
}

// What frames may take besides what the departure makes them wait for the target's lock. A frame in which the client
// leaves, while many regions are on air, costs what they cost the frame, unless the departure takes place in the frame
// itself. A frame while the client is on air costs what its regions cost, but only for that many in a row.
struct FrameLimits {
    double leavingMs = kFramePeriodMs;
    double attackInARowMs = kFrameLimitMs;
    double leavingWaitMs = kFrameLimitMs;  // For the board's requests, once the client has begun to leave.
};

// A departure holds the target's lock at moments that a frame call may not meet, so the board's requests between
// frames judge it too.
void ExpectOnTime(const TimedBoard& board, const std::vector<std::vector<double>>& times,
                  const FrameLimits& limits = {}) {
    Report("While the client was on air and left", times[kWhileAttacked]);
    Report("While it left", times[kLeaving]);
    Report("Afterwards", times[kAfterwards]);
    std::cout << "The longest wait for the target's lock: " << board.LongestWait(kWhileAttacked)
              << " ms while the client was on air and left, " << board.LongestWait(kLeaving) << " ms while it left, "
              << board.LongestWait(kAfterwards) << " ms afterwards" << std::endl;
    EXPECT_LE(Worst(times[kWhileAttacked]), kFramePeriodMs);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), limits.attackInARowMs);
    EXPECT_LE(Worst(times[kLeaving]), limits.leavingMs);
    EXPECT_LE(Worst(times[kAfterwards]), kFramePeriodMs);
    EXPECT_LE(board.LongestWait(kWhileAttacked), kFramePeriodMs);
    EXPECT_LE(board.LongestWait(kLeaving), limits.leavingWaitMs);
    EXPECT_LE(board.LongestWait(kAfterwards), kFrameLimitMs);
}

// Puts small regions on air side by side, each with one shot, from several threads at once.
const CChildRole kManyRegions("many-regions", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 8;
    const Client client(Decoded(arguments[0]));
    const auto count = std::stoi(arguments[1]);
    std::vector<Region> regions(count);
    const Clock::time_point start = Clock::now();
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                for (int k = thread; k < count; k += kThreads) {
                    const int x = kSide * (k % (k1080p50.width / kSide));
                    const int y = kSide * (k / (k1080p50.width / kSide));
                    regions[k] = client.AddRegion({x, y, x + kSide, y + kSide}, k + 1);
                    regions[k].Show(Picture::Solid(kSide, kSide, kRed));
                }
            });
        }
    }
    std::cout << count << " regions made in " << std::chrono::duration<double>(Clock::now() - start).count() << " s"
              << std::endl;
    Leave(parent, LeavingOf(arguments[2]), regions);
});

TEST(SerialDepartures, AThousandRegionsOfAClientThatExitsLeaveWithinAFrame) {
    TimedBoard board;
    const auto regions = std::to_string(TrialCount(1000));
    const auto times = board.Withstand(kManyRegions, {regions, std::to_string(static_cast<int>(Leaving::kExits))});
    // So many regions on air cost a frame about as much as the aim for a departure by themselves, and more in a build
    // with run-time checks, where taking them all off holds the lock about 4 ms as well; the waits for the lock judge
    // the departure, by a frame's length, which a departure that grows with the others on air outlasts many times.
    ExpectOnTime(board, times, {.attackInARowMs = kFramePeriodMs, .leavingWaitMs = kFramePeriodMs});
}

TEST(SerialDepartures, RegionsLeaveWithinAFrameHoweverTheirClientLetsThemGo) {
    for (const Leaving leaving : {Leaving::kExits, Leaving::kIsKilled, Leaving::kReleases}) {
        SCOPED_TRACE(static_cast<int>(leaving));
        TimedBoard board;
        const auto times =
            board.Withstand(kManyRegions, {"128", std::to_string(static_cast<int>(leaving))}, EndingOf(leaving));
        ExpectOnTime(board, times);
    }
}

// Eight threads that each make a region, show a shot and release it, again and again, as an application that makes a
// region for each graphic does.
const CChildRole kRegionChurn("region-churn", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 8;
    const auto churning = std::chrono::milliseconds(std::stoi(arguments[1]));
    const Client client(Decoded(arguments[0]));
    std::atomic<int> made = 0;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                const int x = kSide * thread;
                for (const Clock::time_point end = Clock::now() + churning; Clock::now() < end; ++made) {
                    const Region region = client.AddRegion({x, 0, x + kSide, kSide}, thread + 1);
                    region.Show(Picture::Solid(kSide, kSide, kGreen));
                }
            });
        }
    }
    std::cout << made << " regions made and released" << std::endl;
    std::vector<Region> none;
    Leave(parent, LeavingOf(arguments[2]), none);
});

TEST(SerialDepartures, RegionsThatAClientMakesAndReleasesWithoutPauseLeaveOnTime) {
    TimedBoard board;
    const auto times = board.Withstand(
        kRegionChurn, {std::to_string(TrialCount(5000)), std::to_string(static_cast<int>(Leaving::kExits))});
    ExpectOnTime(board, times);
}

// Regions whose names are millions of characters long.
const CChildRole kLongNames("long-names", [](CChannel& parent, const Arguments& arguments) {
    constexpr size_t kNameLength = 20'000'000;
    constexpr int kRegions = 8;
    const Client client(Decoded(arguments[0]));
    std::vector<Region> regions;
    for (int k = 0; k < kRegions; ++k) {
        regions.push_back(client.AddRegion({kSide * k, 0, kSide * (k + 1), kSide}, k + 1));
        regions.back().Show(Picture::Solid(kSide, kSide, kBlue));
        std::wstring name(kNameLength, static_cast<wchar_t>(L'A' + k));
        ASSERT_OK(regions.back().As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(name)));
    }
    Leave(parent, LeavingOf(arguments[1]), regions);
});

TEST(SerialDepartures, RegionsWithLongNamesLeaveOnTime) {
    TimedBoard board;
    const auto leaving = Leaving::kIsKilled;
    const auto times = board.Withstand(kLongNames, {std::to_string(static_cast<int>(leaving))}, EndingOf(leaving));
    ExpectOnTime(board, times);
}

// Keeps the queues of its regions full of shots that are all due, from several threads, as long as it is told.
const CChildRole kFullQueues("full-queues", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kRegions = 128;
    constexpr int kThreads = 8;
    const Client client(Decoded(arguments[0]));
    const auto filling = std::chrono::milliseconds(std::stoi(arguments[1]));
    std::vector<Region> regions(kRegions);
    std::atomic<int64_t> written = 0;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                for (int k = thread; k < kRegions; k += kThreads) {
                    const int x = kSide * k;
                    regions[k] = client.AddRegion({x, 0, x + kSide, kSide}, k + 1);
                    regions[k].Show(Picture::Solid(kSide, kSide, kRed));
                }
                // Empty shots take no room in the ring, so only the number of entries limits them.
                CTitleShotInfoEx info{0, TitleShotDataType_BGRA, 0, 0, 0, 255, 1};
                for (const Clock::time_point end = Clock::now() + filling; Clock::now() < end;) {
                    for (int k = thread; k < kRegions; k += kThreads) {
                        BYTE* space = nullptr;
                        ULONG granted = 0;
                        while (regions[k]->GetShotBuff(0, 0, &space, &granted, 0) == S_OK &&
                               regions[k]->ConfirmShotSizeEx(0, 0, &info) == S_OK) {
                            ++written;
                        }
                    }
                }
            });
        }
    }
    std::cout << written << " due shots written" << std::endl;
    Leave(parent, Leaving::kExits, regions);
});

// Each frame reads whatever the queues hold, as they are all due, for as long as the client fills them.
TEST(SerialDepartures, RegionsWhoseQueuesAreFullOfDueShotsLeaveOnTime) {
    TimedBoard board;
    const auto times = board.Withstand(kFullQueues, {"3000"});
    ExpectOnTime(board, times, {.attackInARowMs = kFramePeriodMs});
}

// Queues data for shots far ahead in a few named regions, and then lets all of it go at once: by releasing the regions,
// by moving them past those shots and releasing them once the frames have done so, or by being killed.
enum class DataLeaving { kReleased, kPassedOver, kKilled };

const CChildRole kDataAhead("data-ahead", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kRegions = 4;
    constexpr LONG kFarAhead = 1'000'000;
    const Client client(Decoded(arguments[0]));
    const auto items = std::stoi(arguments[1]);
    const auto leaving = static_cast<DataLeaving>(std::stoi(arguments[2]));
    std::vector<Region> regions(kRegions);
    const Clock::time_point start = Clock::now();
    {
        // A queue takes its items in the order of their shots, and one call at a time crosses to the board.
        std::vector<std::jthread> threads;
        for (int k = 0; k < kRegions; ++k) {
            threads.emplace_back([&, k] {
                const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                regions[k] = client.AddRegion({kSide * k, 0, kSide * (k + 1), kSide}, k + 1);
                regions[k].Name(L"Data " + std::to_wstring(k));
                regions[k].Show(Picture::Solid(kSide, kSide, kBlue));
                const auto data = regions[k].As<IZelTitleRegionCustomData2>();
                for (int item = k; item < items; item += kRegions) {
                    Require(data->AddCustomDataBSTR(0, 0, kFarAhead + item, Bstr(L"Caption")), "AddCustomDataBSTR");
                }
            });
        }
    }
    std::cout << items << " items queued in " << std::chrono::duration<double>(Clock::now() - start).count() << " s"
              << std::endl;
    if (leaving != DataLeaving::kPassedOver) {
        Leave(parent, leaving == DataLeaving::kKilled ? Leaving::kIsKilled : Leaving::kReleases, regions);
        return;
    }
    parent.Send("done");
    for (const Region& region : regions) {
        region.SetLocalShot(2 * kFarAhead + items);
    }
    Sleep(500);
    regions.clear();
    parent.WaitUntilClosed();
});

// Queueing the data takes most of each trial: about 25 s. While the data leaves, the frames have little else to do.
void ExpectDataToLeaveOnTime(DataLeaving leaving) {
    TimedBoard board;
    const auto times =
        board.Withstand(kDataAhead, {std::to_string(TrialCount(150'000)), std::to_string(static_cast<int>(leaving))},
                        leaving == DataLeaving::kKilled ? Ending::kKilled : Ending::kAfterItsRegions);
    ExpectOnTime(board, times, {.leavingMs = kFrameLimitMs});
}

TEST(SerialDepartures, DataQueuedFarAheadLeavesOnTimeWhenItsRegionsAreReleased) {
    ExpectDataToLeaveOnTime(DataLeaving::kReleased);
}

TEST(SerialDepartures, DataQueuedFarAheadLeavesOnTimeWhenItsShotsArePassedOver) {
    ExpectDataToLeaveOnTime(DataLeaving::kPassedOver);
}

TEST(SerialDepartures, DataQueuedFarAheadLeavesOnTimeWhenItsClientIsKilled) {
    ExpectDataToLeaveOnTime(DataLeaving::kKilled);
}

// Keep-alive holds a region past its client, with data queued far ahead, and lets it go in a frame when it passes on.
// The frame only unlinks it: what it held is freed by a thread of the target's.
TEST(SerialDepartures, DataOfARegionThatKeepAliveLetsGoLeavesOnTime) {
    constexpr LONG kFarAhead = 1'000'000;
    const int64_t items = TrialCount(150'000);
    // A small frame, whose own cost hides nothing.
    Board board;
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    board.AddCustomDataType(L"Captions", {L"en"});
    {
        const Client client(board);
        Region region = client.AddRegion({0, 0, kSide, kSide}, 1);
        region.Name(L"Kept");
        region.Show(Picture::Solid(kSide, kSide, kBlue));
        const auto data = region.As<IZelTitleRegionCustomData2>();
        for (LONG item = 0; item < items; ++item) {
            ASSERT_OK(data->AddCustomDataBSTR(0, 0, kFarAhead + item, Bstr(L"Caption")));
        }
        ASSERT_OK(region->KeepPictureAlive(1, 0));
        board.Render();
    }
    ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    const auto timeFrames = [&] {
        std::vector<double> times;
        for (int frame = 0; frame < 5; ++frame) {
            const Clock::time_point start = Clock::now();
            board.Render();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return times;
    };
    const std::vector<double> held = timeFrames();
    Report("While keep-alive held it", held);
    ASSERT_EQ(board.Frame().At(0, 0), kBlue);

    ASSERT_OK(board.As<IZelTitleServerNamedRegions>()->KeepPictureAlive(Bstr(L"Kept"), 0, 0));
    const std::vector<double> leaving = timeFrames();
    Report("As keep-alive let it go", leaving);
    EXPECT_NE(board.Frame().At(0, 0), kBlue);
    // The frames of this small board take microseconds, so a millisecond more is already the freeing.
    EXPECT_LE(Worst(leaving), Worst(held) + 1.0);
    ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
}

// Makes and releases regions on a few threads when told how many, and lives on.
const CChildRole kPatientChurn("patient-churn", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 4;
    const Client client(Decoded(arguments[0]));
    for (std::string text = parent.Receive(); !text.empty(); text = parent.Receive()) {
        const int count = std::stoi(text);
        {
            std::vector<std::jthread> threads;
            for (int thread = 0; thread < kThreads; ++thread) {
                threads.emplace_back([&, thread] {
                    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
                    const int x = kSide * thread;
                    for (int k = thread; k < count; k += kThreads) {
                        const Region region = client.AddRegion({x, 0, x + kSide, kSide}, thread + 1);
                        region.Show(Picture::Solid(kSide, kSide, kGreen));
                    }
                });
            }
        }
        parent.Send("released");
    }
});

// What the board holds of what regions need: its handles, its sections among them, and its mapped views.
struct Holdings {
    int handles = 0;
    int sections = 0;
    int views = 0;
    uint64_t mapped = 0;
};

std::ostream& operator<<(std::ostream& out, const Holdings& holdings) {
    return out << holdings.handles << " handles, " << holdings.sections << " of sections, " << holdings.views
               << " views of " << holdings.mapped / 1024 << " KiB";
}

Holdings HeldNow() {
    return {OpenHandles(), OpenSections(), MappedViews(), MappedBytes()};
}

// COM keeps the events and threads of its calls in pools whose size goes up and down by a dozen or more, whatever the
// regions do.
constexpr int kPooledHandles = 32;

bool HoldsNoMoreThan(const Holdings& now, const Holdings& before) {
    return now.handles <= before.handles + kPooledHandles && now.sections <= before.sections &&
           now.views <= before.views && now.mapped <= before.mapped;
}

// The toolkit unmaps what a region leaves within a few of its sweeps, twenty times a second. The COM object of each
// region stays, with a little memory, since Wine never releases it for the client's proxy: that much is printed.
TEST(SerialDepartures, RegionsThatALiveClientReleasesGiveBackWhatTheyHeld) {
    Board board;
    const CLSID manager = board.Publish();
    CChildProcess client(kPatientChurn, {Encoded(manager)});
    const auto churn = [&](int regions) {
        client.Channel().Send(std::to_string(regions));
        EXPECT_EQ(client.Channel().Receive(), "released");
        EXPECT_TRUE(WaitUntil([&] {
            board.Render();
            return board.RegionCount() == 0;
        }));
    };
    // The first ones start the threads and caches of COM and of the library.
    churn(200);
    churn(200);
    Sleep(500);
    const Holdings before = HeldNow();
    const uint64_t privateBefore = PrivateBytes();
    churn(static_cast<int>(TrialCount(1000)));
    Holdings after;
    EXPECT_TRUE(WaitUntil([&] { return HoldsNoMoreThan(after = HeldNow(), before); }, std::chrono::seconds(10)));
    std::cout << "Before: " << before << "; after: " << after << std::endl;
    const auto grown = static_cast<int64_t>(PrivateBytes() - privateBefore);
    std::cout << "Memory of the board's own: " << grown / 1024 << " KiB more, for the objects that stay" << std::endl;
}

}  // namespace
}  // namespace zeltest
