#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"

// Applications that pass off objects or processes of their own as the board's.
namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Rect kPlace{8, 4, 40, 20};
constexpr DWORD kStallMs = 200;

std::string ResultText(HRESULT result) {
    return std::to_string(static_cast<uint32_t>(result));
}

// A capture callback that counts the calls it gets and takes its time over each frame.
class CStallingCapture : public zel::ZelComObjectRoot<CStallingCapture, &zel::CLINFO_NULL>,
                         public IZelTitleRegionCaptureCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegionCaptureCallback>;

    STDMETHODIMP BeginShot(LONG /*SoundBytes*/, LONG /*Is16x9*/, LONGLONG /*GlobalShot*/) override {
        Sleep(kStallMs);
        return Count();
    }
    STDMETHODIMP AddSound(LONG /*LngIndex*/, BYTE* /*Buff*/, LONG /*cb*/) override { return Count(); }
    STDMETHODIMP PutShot(BYTE* /*field0*/, BYTE* /*field1*/, LONG /*stride*/, CTitleShotDataType /*type*/) override {
        return Count();
    }
    STDMETHODIMP AddCustomData(BSTR /*TypeName*/, BSTR /*LngName*/, CCustomDataRecord* /*Data*/) override {
        return Count();
    }
    STDMETHODIMP SetSignalState(BSTR /*Name*/, CZelTitleRegionSignalQuality /*Quality*/, ULONGLONG /*Delay*/,
                                double /*Rate*/) override {
        return Count();
    }
    STDMETHODIMP AddCustomDataType(BSTR /*TypeName*/, BSTR /*LngName*/) override { return Count(); }

    std::atomic<int> calls = 0;

private:
    HRESULT Count() {
        ++calls;
        return S_OK;
    }
};

// Hands the board a capture callback of its own process, then tells how often the board called it.
const CChildRole kSpy("spy", [](CChannel& parent, const Arguments& arguments) {
    const auto target = As<IZelTitleServerSetCaptureCallback>(parent.ReceiveObject());
    zel::ObjectPtr<CStallingCapture> capture;
    Require(zel::CreateObject(capture), "CreateObject");
    const std::wstring name(arguments[0].begin(), arguments[0].end());
    parent.Send(ResultText(target->SetCaptureCallback(Bstr(name), capture->GetControllingUnknown())));
    parent.Receive();
    parent.Send(std::to_string(capture->calls));
    parent.WaitUntilClosed();
});

TEST(Impostors, ACaptureCallbackOfAnotherProcessIsRefusedAndNeverCalled) {
    const int64_t frames = TrialCount(20);
    Dice dice(TrialSeed());
    for (const bool namedFirst : {true, false}) {
        SCOPED_TRACE(namedFirst ? "The name has a region already" : "The name gets its region later");
        Board board;
        board.AddCustomDataType(L"Captions", {L"Common"});
        const Client client(board);
        const std::wstring name = L"Cam#" + std::to_wstring(dice.Below(100));
        const Region region = client.AddRegion(kPlace, 1);
        region.Show(Picture::Solid(kPlace.Width(), kPlace.Height(), kRed));
        if (namedFirst) {
            region.Name(name);
        }

        CChildProcess spy(kSpy, {std::string(name.begin(), name.end())});
        spy.Channel().SendObject(board.Target());
        EXPECT_EQ(spy.Channel().Receive(), ResultText(E_NOTIMPL));
        if (!namedFirst) {
            region.Name(name);
        }
        Clock::duration slowest{};
        for (int64_t frame = 0; frame < frames; ++frame) {
            const Clock::time_point start = Clock::now();
            board.Render();
            slowest = std::max(slowest, Clock::now() - start);
        }
        spy.Channel().Send("calls?");
        EXPECT_EQ(spy.Channel().Receive(), "0");
        std::cout << frames << " frames, the slowest in " << slowest / std::chrono::microseconds(1) << " us"
                  << std::endl;
        EXPECT_LT(slowest, std::chrono::milliseconds(kStallMs / 2)) << "A frame waited for another process";
        EXPECT_TRUE(Matches(board.Render(), board.Blank().With(Picture::Solid(32, 16, kRed), kPlace.x0, kPlace.y0)));
    }
}

constexpr LONGLONG kLargestQueue = LONGLONG{1} << 31U;

CProcessIdentity IdentityOf(HANDLE process) {
    FILETIME start{};
    FILETIME end{};
    FILETIME kernel{};
    FILETIME user{};
    Require(GetProcessTimes(process, &start, &end, &kernel, &user) ? S_OK : E_FAIL, "GetProcessTimes");
    return {GetProcessId(process), std::bit_cast<LONGLONG>(start)};
}

Arguments ArgumentsOf(const CProcessIdentity& process, LONGLONG queueBytes) {
    return {std::to_string(process.Id), std::to_string(process.StartTime), std::to_string(queueBytes)};
}

// Asks the board for queues and blocks in another process's name, as many as it grants, and tells what it answered.
const CChildRole kForger("forger", [](CChannel& parent, const Arguments& arguments) {
    const zel::ZelComPtr<IUnknown> target = parent.ReceiveObject();
    const CProcessIdentity named{static_cast<ULONG>(std::stoul(arguments[0])), std::stoll(arguments[1])};
    const LONGLONG bytes = std::stoll(arguments[2]);
    std::string answers;
    const auto note = [&](HRESULT result) {
        answers += ResultText(result) + " ";
        return result;
    };
    CFifoTicket ticket{.Writer = named, .Reader = {}, .Id = {}};
    for (int queue = 0; queue < 8 && note(As<IZelRAMServerFifoMgr2>(target)->CreateFifo(1, bytes, &ticket)) == S_OK;
         ++queue) {
    }
    note(As<IZelRAMServerFifoMgr3>(target)->CreateFifoEx(1, bytes, &ticket, 0));
    note(As<IZelRAMServerFifoMgr>(target)->CreateFifo(1, static_cast<LONG>(bytes / 2), &ticket));
    note(As<IZelRAMServerFifoMgrEx>(target)->CreateFifo(1, static_cast<LONG>(bytes / 2), &ticket));
    CTitleFifoId id{.Low = GetCurrentProcessId(), .High = 1};
    CProcessIdentity client = named;
    note(As<IZelServerSharedRAMMgr>(target)->CreateSharedRAM(&id, 60, &client));
    ++id.High;
    note(As<IZelServerSharedRAMMgr>(target)->CreateSharedRAMEx(&id, 60, &client, 0));
    parent.Send(answers);
    parent.WaitUntilClosed();
});

const CChildRole kBystander("bystander",
                            [](CChannel& parent, const Arguments& /*arguments*/) { parent.WaitUntilClosed(); });

// Connects as an application does and asks for the largest queue there is.
const CChildRole kHonestClient("honest-client", [](CChannel& parent, const Arguments& arguments) {
    CLSID manager{};
    std::memcpy(&manager, arguments[0].data(), sizeof manager);
    const Client client(manager);
    zel::ZelComPtr<IUnknown> region;
    LONGLONG granted = 0;
    const HRESULT result =
        client.As<IZelTitleSurface2>()->CreateTitleRectRegion(nullptr, kLargestQueue, 1 << 20, &granted, region.Put());
    parent.Send(ResultText(result) + " " + std::to_string(granted));
    parent.WaitUntilClosed();
});

TEST(Impostors, QueuesAndBlocksAskedForInTheNameOfAnotherProcessAreRefused) {
    Dice dice(TrialSeed());
    Board board;
    const CLSID manager = board.Publish();
    CChildProcess bystander(kBystander);
    const zel::UniqueHandle bystanderProcess(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, bystander.Id()));
    const struct {
        const char* named;
        CProcessIdentity process;
    } forgeries[] = {
        {"the board", IdentityOf(GetCurrentProcess())},
        {"a bystander", IdentityOf(bystanderProcess.get())},
    };
    const uint64_t mapped = MappedBytes();
    for (const auto& forgery : forgeries) {
        SCOPED_TRACE(std::string("In the name of ") + forgery.named);
        const LONGLONG bytes = kLargestQueue - LONGLONG{dice.Below(16)} * (1 << 20);
        CChildProcess forger(kForger, ArgumentsOf(forgery.process, bytes));
        forger.Channel().SendObject(board.Target());
        const std::string refused = ResultText(E_ACCESSDENIED) + " ";
        std::string expected;
        for (int call = 0; call < 6; ++call) {
            expected += refused;
        }
        EXPECT_EQ(forger.Channel().Receive(), expected);
        forger.Kill();
    }
    EXPECT_LE(MappedBytes(), mapped) << "The board mapped what it was asked for in another's name";

    CChildProcess honest(kHonestClient, {std::string(reinterpret_cast<const char*>(&manager), sizeof manager)});
    EXPECT_EQ(honest.Channel().Receive(), ResultText(S_OK) + " " + std::to_string(kLargestQueue));
}

// There the system does not say which process a call comes from, so the stub cannot tell a bystander's name from its
// caller's; but the board's own is never the caller's.
TEST(Impostors, QueuesAndBlocksAskedForInTheBoardsNameAreRefusedByABoardInASingleThreadedApartment) {
    std::thread([] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            const Board board;
            const uint64_t mapped = MappedBytes();
            CChildProcess forger(kForger, ArgumentsOf(IdentityOf(GetCurrentProcess()), kLargestQueue));
            forger.Channel().SendObject(board.Target());
            // The apartment's calls arrive as messages.
            auto answers = std::async(std::launch::async, [&] { return forger.Channel().Receive(); });
            while (answers.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                for (MSG message{}; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
                    DispatchMessageW(&message);
                }
            }
            std::string expected;
            for (int call = 0; call < 6; ++call) {
                expected += ResultText(E_ACCESSDENIED) + " ";
            }
            EXPECT_EQ(answers.get(), expected);
            forger.Kill();
            EXPECT_LE(MappedBytes(), mapped) << "The board mapped what it was asked for in its own name";
        }
        CoUninitialize();
    }).join();
}

}  // namespace
}  // namespace zeltest
