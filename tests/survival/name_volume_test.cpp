#include <chrono>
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

}  // namespace
}  // namespace zeltest
