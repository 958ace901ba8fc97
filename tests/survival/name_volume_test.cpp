#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/child_process.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/timed_board.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Rect kTitlePlace{0, 0, 64, 48};
// Enough for a region that shows nothing.
constexpr LONGLONG kSmallQueueBytes = 4096;

// Each thread in the multithreaded apartment.
void InThreads(int threads, const std::function<void(int)>& work) {
    std::vector<std::jthread> running;
    for (int thread = 0; thread < threads; ++thread) {
        running.emplace_back([&, thread] {
            const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
            work(thread);
        });
    }
}

// A number keeps the names apart; the rest varies their length and their form, as the names of a long list would.
std::wstring NameOfItem(int64_t item) {
    Dice dice(static_cast<uint32_t>(item));
    return std::wstring(dice.Below(24), static_cast<wchar_t>(L'a' + dice.Below(26))) + std::to_wstring(item) +
           (dice.OneIn(4) ? L"#" + std::to_wstring(dice.Any()) : L"");
}

// Asks for keep-alive on each of the names of items from `first` to `end` from several threads, as fast as another
// process can.
void KeepAliveFromThreads(const Client& client, int64_t first, int64_t end, signed char keep, LONG atShot) {
    constexpr int kThreads = 8;
    InThreads(kThreads, [&](int thread) {
        const auto named = client.As<IZelTitleNamedRegions2>();
        for (int64_t name = first + thread; name < end; name += kThreads) {
            ASSERT_OK(named->KeepPictureAlive(Bstr(NameOfItem(name)), keep, atShot));
        }
    });
}

void ExpectNoFrameLost(const std::vector<std::vector<double>>& times) {
    Report("While attacked", times[kWhileAttacked]);
    Report("Afterwards", times[kAfterwards]);
    EXPECT_LE(Worst(times[kWhileAttacked]), kFramePeriodMs);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), kFrameLimitMs);
    EXPECT_LE(Worst(times[kAfterwards]), kFramePeriodMs);
    EXPECT_LE(WorstInARow(times[kAfterwards]), kFrameLimitMs);
}

// Gives every name once, as an application might that names a value for each item of a long list.
const CChildRole kNameHoarder("name-hoarder", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 4;
    const Client client(Decoded(arguments[0]));
    const auto names = std::stoll(arguments[1]);
    const auto seed = static_cast<uint32_t>(std::stoul(arguments[2]));
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
            Dice dice(seed + thread);
            const auto named = client.As<IZelTitleNamedRegions>();
            for (int64_t name = thread; name < names; name += kThreads) {
                // A number keeps the keys apart; the rest varies their length and their form.
                std::wstring text = std::wstring(dice.Below(24), static_cast<wchar_t>(L'a' + dice.Below(26))) +
                                    std::to_wstring(name) + (dice.OneIn(4) ? L"#" + std::to_wstring(dice.Any()) : L"");
                ASSERT_OK(named->SetAlfa(Bstr(text), dice.Below(256)));
            }
        });
    }
    threads.clear();
    parent.Send("done");
});

TEST(SerialNameVolume, NamesThatAClientLeftBehindDoNotSlowTheFrame) {
    TimedBoard board;
    const auto times = board.Withstand(kNameHoarder, {std::to_string(TrialCount(60'000)), std::to_string(TrialSeed())});
    Report("While the names came", times[kWhileAttacked]);
    Report("Afterwards", times[kAfterwards]);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), kFrameLimitMs);
    EXPECT_LE(WorstInARow(times[kAfterwards]), kFrameLimitMs);
}

// A title with a caption for every shot it can, whose name is millions of characters long and changes now and then.
const CChildRole kLongNamer("long-namer", [](CChannel& parent, const Arguments& arguments) {
    constexpr size_t kNameLength = 20'000'000;
    constexpr int kRenames = 5;
    constexpr auto kCaptioning = std::chrono::seconds(1);
    // Data for a shot that has gone is dropped, and on a busy machine a call can take longer than a shot. After a
    // rename, the region's next call also sends the long name to the board twice, to look for callbacks.
    constexpr LONG kShotsAhead = 25;
    const Client client(Decoded(arguments[0]));
    Dice dice(static_cast<uint32_t>(std::stoul(arguments[1])));
    const Region title = client.AddRegion(kTitlePlace, 1);
    title.Show(Picture::Solid(kTitlePlace.Width(), kTitlePlace.Height(), kRed));
    // Without a name it could not queue custom data.
    title.Name(L"Title");
    const auto caption = [&] {
        for (const Clock::time_point end = Clock::now() + kCaptioning; Clock::now() < end;) {
            ASSERT_OK(title.As<IZelTitleRegionCustomData2>()->AddCustomDataBSTR(0, 0, title.NextShot() + kShotsAhead,
                                                                                Bstr(L"Caption")));
        }
    };
    std::wstring name(kNameLength, L'A');
    for (int rename = 0; rename < kRenames; ++rename) {
        caption();
        for (int change = 0; change < 8; ++change) {
            name[dice.Below(kNameLength)] = static_cast<wchar_t>(L'A' + dice.Below(26));
        }
        name.back() = static_cast<wchar_t>(L'0' + rename);
        ASSERT_OK(title.As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(name)));
    }
    caption();
    parent.Send("done");
});

TEST(SerialNameVolume, ALongNameCostsTheFrameNothingWhenItChangesOrComesWithCaptions) {
    TimedBoard board;
    const auto times = board.Withstand(kLongNamer, {std::to_string(TrialSeed())});
    Report("While the name changed", times[kWhileAttacked]);
    Report("Afterwards", times[kAfterwards]);
    std::cout << board.Sink().captions << " captions" << std::endl;
    EXPECT_EQ(board.Sink().longestName, 20'000'000U);
    // Each change holds up one frame.
    EXPECT_LE(Worst(times[kWhileAttacked]), kFramePeriodMs);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), kFrameLimitMs);
    EXPECT_LE(WorstInARow(times[kAfterwards]), kFrameLimitMs);
}

// Takes the texts that callback objects send, and keeps none.
class CDeafListener : public zel::ZelComObjectRoot<CDeafListener, &zel::CLINFO_NULL>,
                      public IZelTitleNamedRegionsNotificationCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleNamedRegionsNotificationCallback>;

    STDMETHODIMP SendRegionCallbackNotification(BSTR /*NotificationStr*/) override { return S_OK; }
};

// Registers a callback object for a name with an initialisation text millions of characters long, and then reads the
// name's list of callbacks from the board as fast as it can on several threads, as the client regions of the name do
// when it changes.
const CChildRole kLongCallbackText("long-callback-text", [](CChannel& parent, const Arguments& arguments) {
    constexpr size_t kTextLength = 20'000'000;
    constexpr int kThreads = 4;
    constexpr int kReadsEach = 3;
    const Client client(Decoded(arguments[0]));
    zel::ObjectPtr<CDeafListener> listener;
    Require(zel::CreateObject(listener), "CreateObject");
    CLSID component = zel::OsCreateGuid();
    ASSERT_OK(client.As<IZelTitleNamedRegionsCallbacks>()->CreateRegionCallback(
        Bstr(kCaptions), NamedRegionCallbackType_Sound, &component, nullptr, listener->GetControllingUnknown(),
        Bstr(std::wstring(kTextLength, L'T'))));

    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
            zel::ZelComPtr<IZelTitleServerTargetMgr> manager;
            ASSERT_OK(CoCreateInstance(Decoded(arguments[0]), nullptr, CLSCTX_LOCAL_SERVER,
                                       __uuidof(IZelTitleServerTargetMgr), manager.PutVoid()));
            zel::ZelComPtr<IUnknown> target;
            ASSERT_OK(manager->get_TargetByIndex(0, target.Put()));
            const auto names = As<IZelTitleServerNamedRegions>(target);
            for (int read = 0; read < kReadsEach; ++read) {
                RegionCallbackListEntry* list = nullptr;
                LONG count = 0;
                ASSERT_OK(names->GetRegionCallbacksList(Bstr(kCaptions), &list, &count));
                const zel::TaskMemPtr<RegionCallbackListEntry> owned(list);
                ASSERT_EQ(count, 1);
                EXPECT_EQ(zel::SysStringLenDyn(list[0].InitStr), kTextLength);
                zel::SysFreeStringDyn(list[0].InitStr);
            }
        });
    }
    threads.clear();
    parent.Send("done");
});

TEST(SerialNameVolume, ALongCallbackTextCostsTheFrameNothingWhenItIsListed) {
    TimedBoard board;
    const auto times = board.Withstand(kLongCallbackText, {});
    Report("While the list was read", times[kWhileAttacked]);
    Report("Afterwards", times[kAfterwards]);
    EXPECT_LE(Worst(times[kWhileAttacked]), kFramePeriodMs);
    EXPECT_LE(WorstInARow(times[kWhileAttacked]), kFrameLimitMs);
    EXPECT_LE(WorstInARow(times[kAfterwards]), kFrameLimitMs);
}

// Puts a thousand regions under one name from several threads, as a wall of screens might that a client fills, and has
// them leave the name and take it again from four threads for a while. Under a ranked name each region has a name of
// its own, with the one key. Once it is done, it exits with all of them, releasing none, or waits to be killed.
const CChildRole kCrowd("crowd", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kMakers = 8;
    constexpr int kMovers = 4;
    constexpr auto kMoving = std::chrono::seconds(2);
    const Client client(Decoded(arguments[0]));
    const auto count = std::stoul(arguments[1]);
    const bool ranked = arguments[2] == "ranked";
    const auto seed = static_cast<uint32_t>(std::stoul(arguments[3]));
    const auto nameOf = [&](size_t index) {
        return ranked ? L"Crowd#" + std::to_wstring(index) : std::wstring(L"Crowd");
    };
    std::vector<Region> crowd(count);
    InThreads(kMakers, [&](int thread) {
        for (size_t index = thread; index < count; index += kMakers) {
            crowd[index] = client.CreateRegion(kSmallQueueBytes);
            crowd[index].Name(nameOf(index));
        }
    });
    const Clock::time_point end = Clock::now() + kMoving;
    InThreads(kMovers, [&](int thread) {
        Dice dice(seed + thread);
        while (Clock::now() < end) {
            const size_t index = kMovers * dice.Below(count / kMovers) + thread;
            crowd[index].Name(L"");
            crowd[index].Name(nameOf(index));
        }
    });
    parent.Send("done");
    if (arguments[4] == "killed") {
        parent.WaitUntilClosed();
    }
    ExitProcess(0);
});

void ExpectCrowdLosesNoFrame(const char* ranking, Ending ending) {
    constexpr int kRegions = 1000;
    TimedBoard board;
    ExpectNoFrameLost(board.Withstand(
        kCrowd,
        {std::to_string(kRegions), ranking, std::to_string(TrialSeed()), ending == Ending::kKilled ? "killed" : "ends"},
        ending));
}

TEST(SerialNameVolume, ACrowdOfOneNameThatComesGoesAndEndsCostsTheFrameNothing) {
    ExpectCrowdLosesNoFrame("plain", Ending::kByItself);
}

TEST(SerialNameVolume, ARankedCrowdThatComesGoesAndIsKilledCostsTheFrameNothing) {
    ExpectCrowdLosesNoFrame("ranked", Ending::kKilled);
}

// Gives eight regions names of millions of characters, each of its own under one key, and is killed with them.
const CChildRole kLongNames("long-names", [](CChannel& parent, const Arguments& arguments) {
    constexpr size_t kNameLength = 20'000'000;
    constexpr int kRegions = 8;
    const Client client(Decoded(arguments[0]));
    const std::wstring key = std::wstring(kNameLength, L'N') + L"#";
    std::vector<Region> regions;
    for (int index = 0; index < kRegions; ++index) {
        regions.push_back(client.CreateRegion(kSmallQueueBytes));
        regions.back().Name(key + std::to_wstring(index));
    }
    parent.Send("done");
    parent.WaitUntilClosed();
});

TEST(SerialNameVolume, LongNamesOfAKilledClientCostTheFrameNothing) {
    TimedBoard board;
    ExpectNoFrameLost(board.Withstand(kLongNames, {}, Ending::kKilled));
}

// Asks a hundred thousand names to keep their pictures alive from one global shot on, far enough ahead for the requests
// to be made, and waits until that shot has passed.
const CChildRole kKeepAliveCrowd("keep-alive-crowd", [](CChannel& parent, const Arguments& arguments) {
    constexpr LONG kShotsPerSecond = 50;
    const Client client(Decoded(arguments[0]));
    const auto count = std::stoll(arguments[1]);
    const auto clock = client.As<IZelTitleTargetTimes>();
    const auto now = [&] {
        ULONG render = 0;
        ULONG show = 0;
        Require(clock->GetTargetTimes(&render, &show), "GetTargetTimes");
        return static_cast<LONG>(render);
    };
    // The first hundredth of the names tells how long all of them will take, with room to spare.
    const int64_t probed = count / 100;
    const Clock::time_point start = Clock::now();
    KeepAliveFromThreads(client, 0, probed, 0, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() * static_cast<double>(count) /
                           static_cast<double>(probed);
    const LONG due = now() + static_cast<LONG>(1.4 * seconds * kShotsPerSecond) + kShotsPerSecond;
    KeepAliveFromThreads(client, 0, count, 1, due);
    std::cout << "The requests were done " << due - now() << " shots ahead" << std::endl;
    EXPECT_LT(now(), due) << "The requests were not all made in time";
    while (now() <= due + kShotsPerSecond) {
        Sleep(100);
    }
    parent.Send("done");
});

TEST(SerialNameVolume, KeepAliveThatManyNamesBeginAtOneShotCostsTheFrameNothing) {
    TimedBoard board;
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    ExpectNoFrameLost(board.Withstand(kKeepAliveCrowd, {std::to_string(TrialCount(100'000))}));
}

// Leaves a hundred thousand names behind, and then asks again and again from eight threads to delete the names that
// begin with a text that none of them begins with.
const CChildRole kPrefixDeleter("prefix-deleter", [](CChannel& parent, const Arguments& arguments) {
    constexpr int kThreads = 8;
    constexpr auto kDeleting = std::chrono::seconds(4);
    const Client client(Decoded(arguments[0]));
    KeepAliveFromThreads(client, 0, std::stoll(arguments[1]), 0, 0);
    const Clock::time_point end = Clock::now() + kDeleting;
    InThreads(kThreads, [&](int) {
        const auto named = client.As<IZelTitleNamedRegions2>();
        while (Clock::now() < end) {
            ASSERT_OK(named->DeleteNamedContext(Bstr(L"None"), 0));
        }
    });
    parent.Send("done");
});

TEST(SerialNameVolume, DeletingByAPrefixAmongManyNamesCostsTheFrameNothing) {
    TimedBoard board;
    ExpectNoFrameLost(board.Withstand(kPrefixDeleter, {std::to_string(TrialCount(100'000))}));
}

}  // namespace
}  // namespace zeltest
