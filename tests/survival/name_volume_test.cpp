#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/child_process.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr VideoFormat k1080p50{1920, 1080, 50};
constexpr auto kFramePeriod = std::chrono::milliseconds(20);
constexpr Rect kTitlePlace{0, 0, 64, 48};
constexpr wchar_t kCaptions[] = L"Captions";
// What a frame of 1080p50 has, and a quarter of it. An idle frame takes a few tenths of a millisecond.
constexpr double kFramePeriodMs = 20;
constexpr double kFrameLimitMs = 5;
// A frame that is slow alone was held up by the machine; one that the frames around it share was slowed by the target.
constexpr int kFramesInARow = 5;
constexpr int kIdleFrames = 100;

std::string Encoded(const CLSID& clsid) {
    return {reinterpret_cast<const char*>(&clsid), sizeof clsid};
}

CLSID Decoded(const std::string& text) {
    CLSID clsid{};
    std::memcpy(&clsid, text.data(), sizeof clsid);
    return clsid;
}

// Takes the captions of one type, and notes only how long the names were that came with them.
class CCaptionSink : public zel::ZelComObjectRoot<CCaptionSink, &zel::CLINFO_NULL>,
                     public IZelTitleRenderCustomDataHelper2 {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRenderCustomDataHelper2>;

    STDMETHODIMP SetCustomDataSource(BSTR /*TypeName*/, LONG /*LngIndex*/, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                                     CTitleFifoId* /*SourceId*/) override {
        return S_OK;
    }
    STDMETHODIMP AddCustomData(BSTR /*TypeName*/, LONG /*LngIndex*/, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                               BSTR Name, CTitleFifoId* /*Id*/, CCustomDataRecord* /*Data*/) override {
        longestName = std::max<size_t>(longestName, zel::SysStringLenDyn(Name));
        ++captions;
        return S_OK;
    }

    std::atomic<size_t> longestName = 0;
    std::atomic<int64_t> captions = 0;
};

// The first frames start the workers and fill the caches.
enum Part { kWarmingUp, kWhileAttacked, kAfterwards, kParts };
constexpr int kWarmUpFrames = 25;

// A board at 1080p50 that runs by the clock and times each frame call, by the part of the trial in which it comes.
class TimedBoard {
public:
    TimedBoard() {
        m_Board.Settings().keepsPictures = false;
        m_Board.Withhold(Helper::kCustomData);
        m_Board.SetSound();
        m_Board.AddCustomDataType(kCaptions, {L"Common"});
        Require(zel::CreateObject(m_pSink), "CreateObject");
        Require(m_Board.As<IZelTitleServerCustomDataTargetLng2>()->SetCustomDataHelper(
                    Bstr(kCaptions), m_pSink->GetControllingUnknown()),
                "SetCustomDataHelper");
        m_Manager = m_Board.Publish();
    }

    const CCaptionSink& Sink() const { return *m_pSink; }

    // Times the frames while an attacker in a process of its own runs, and for a while after it has gone. The attacker
    // is given the class of the board's target manager first.
    std::vector<std::vector<double>> Withstand(const CChildRole& attacker, Arguments arguments) {
        m_Thread = std::jthread([this](const std::stop_token& stop) { EXPECT_NO_THROW(Run(stop)); });
        WaitForFrames(kWarmingUp, kWarmUpFrames);
        m_nPart = kWhileAttacked;
        arguments.insert(arguments.begin(), Encoded(m_Manager));
        {
            CChildProcess child(attacker, arguments);
            EXPECT_EQ(child.Channel().Receive(), "done");
            EXPECT_EQ(child.Wait(), 0U);
        }
        EXPECT_TRUE(WaitUntil([&] { return m_Board.ClientCount() == 0; }));
        m_nPart = kAfterwards;
        WaitForFrames(kAfterwards, kIdleFrames);
        m_Thread.request_stop();
        m_Thread.join();
        return std::move(m_Times);
    }

private:
    void WaitForFrames(Part part, int frames) const {
        EXPECT_TRUE(WaitUntil([&] { return m_nFramesOfPart[part] >= frames; }));
    }

    void Run(const std::stop_token& stop) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
        auto due = Clock::now();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(due += kFramePeriod);
            Require(m_Board.Target()->AdvanceShots(1), "AdvanceShots");
            const Part part = m_nPart;
            const Clock::time_point start = Clock::now();
            Require(m_Board.CallFrame(), "The frame call");
            m_Times[part].push_back(Milliseconds(Clock::now() - start).count());
            ++m_nFramesOfPart[part];
            // The sound that it has kept would soon take longer to move than a frame.
            m_Board.Log() = {};
            // After a late frame the clock goes on from now, so that no frames come in a burst.
            due = std::max(due, Clock::now());
        }
    }

    Board m_Board{k1080p50};
    zel::ObjectPtr<CCaptionSink> m_pSink;
    CLSID m_Manager{};
    std::atomic<Part> m_nPart = kWarmingUp;
    std::array<std::atomic<int>, kParts> m_nFramesOfPart{};
    std::vector<std::vector<double>> m_Times{kParts};
    std::jthread m_Thread;
};

double Worst(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::ranges::max_element(times);
}

// The longest time that this many frames in a row all took.
double WorstInARow(const std::vector<double>& times) {
    double worst = 0;
    for (auto first = times.begin(); times.end() - first >= kFramesInARow; ++first) {
        worst = std::max(worst, *std::min_element(first, first + kFramesInARow));
    }
    return worst;
}

void Report(const char* part, const std::vector<double>& times) {
    std::cout << part << ": " << times.size() << " frames, the slowest " << Worst(times) << " ms, " << kFramesInARow
              << " in a row at least " << WorstInARow(times) << " ms" << std::endl;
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

}  // namespace
}  // namespace zeltest
