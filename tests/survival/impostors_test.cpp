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

#include "framework/os_services.h"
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

// A board in a single-threaded apartment gets its calls as messages, which this thread dispatches while it waits.
std::string ReceiveServingTheApartment(CChannel& channel) {
    auto message = std::async(std::launch::async, [&] { return channel.Receive(); });
    while (message.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        for (MSG next{}; PeekMessageW(&next, nullptr, 0, 0, PM_REMOVE);) {
            DispatchMessageW(&next);
        }
    }
    return message.get();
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
            std::string expected;
            for (int call = 0; call < 6; ++call) {
                expected += ResultText(E_ACCESSDENIED) + " ";
            }
            EXPECT_EQ(ReceiveServingTheApartment(forger.Channel()), expected);
            forger.Kill();
            EXPECT_LE(MappedBytes(), mapped) << "The board mapped what it was asked for in its own name";
        }
        CoUninitialize();
    }).join();
}

// A resource holder of a forger's own making, which names whatever process it is told to and takes every lease that it
// is given. It goes to the board as a proxy.
class CPlainHolder : public zel::ZelComObjectRoot<CPlainHolder, &zel::CLINFO_NULL>,
                     public IZelResourceHolder,
                     public IZelResourceHolderLink {
public:
    using Interfaces = zel::InterfaceList<IZelResourceHolder, IZelResourceHolderLink>;

    CPlainHolder(const GUID& id, const CProcessIdentity& named) : m_Id(id), m_Named(named) {}

    STDMETHODIMP Reserved3() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved4() override { return E_NOTIMPL; }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override {
        *pId = m_Id;
        *pProcess = m_Named;
        *pProgram = zel::ZelComBSTR(L"forger.exe").Detach();
        return S_OK;
    }
    STDMETHODIMP KeepLease(IUnknown* pLease) override {
        m_Leases.emplace_back(pLease);
        return S_OK;
    }

private:
    GUID m_Id;
    CProcessIdentity m_Named;
    std::vector<zel::ZelComPtr<IUnknown>> m_Leases;
};

// What goes to another process in place of a holder, as a holder's image does: the image's class, an identifier, a
// process, and the lengths of a program's name and of a link, both 0.
struct ImageHeader {
    GUID id;
    CProcessIdentity process;
    ULONG programChars;
    ULONG linkBytes;
};
static_assert(sizeof(ImageHeader) == 40);

// The image of a holder that never was, made of bytes of a forger's choosing.
class CForgedImage : public zel::ZelComObjectRoot<CForgedImage, &zel::CLINFO_NULL>, public IMarshal {
public:
    using Interfaces = zel::InterfaceList<IMarshal>;
    static constexpr bool kFreeThreaded = false;

    CForgedImage(const GUID& id, const CProcessIdentity& named) : m_Header{id, named, 0, 0} {}

    STDMETHODIMP GetUnmarshalClass(REFIID /*riid*/, void* /*pv*/, DWORD /*dwDestContext*/, void* /*pvDestContext*/,
                                   DWORD /*mshlflags*/, CLSID* pCid) override {
        *pCid = zeltk::CLINFO_ZelResourceHolderImage.clsid;
        return S_OK;
    }
    STDMETHODIMP GetMarshalSizeMax(REFIID /*riid*/, void* /*pv*/, DWORD /*dwDestContext*/, void* /*pvDestContext*/,
                                   DWORD /*mshlflags*/, DWORD* pSize) override {
        *pSize = sizeof m_Header;
        return S_OK;
    }
    STDMETHODIMP MarshalInterface(IStream* pStm, REFIID /*riid*/, void* /*pv*/, DWORD /*dwDestContext*/,
                                  void* /*pvDestContext*/, DWORD /*mshlflags*/) override {
        return pStm->Write(&m_Header, sizeof m_Header, nullptr);
    }
    STDMETHODIMP UnmarshalInterface(IStream* /*pStm*/, REFIID /*riid*/, void** /*ppv*/) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseMarshalData(IStream* /*pStm*/) override { return S_OK; }
    STDMETHODIMP DisconnectObject(DWORD /*dwReserved*/) override { return S_OK; }

private:
    ImageHeader m_Header;
};

Arguments ForgeryOf(const std::string& kind, const CProcessIdentity& process, const GUID& id = {}) {
    return {kind, std::to_string(process.Id), std::to_string(process.StartTime),
            std::string(reinterpret_cast<const char*>(&id), sizeof id)};
}

// Connects, makes a region, registers a callback and binds a name, each with a holder of the kind that it is told. The
// holder names the process that it is told or, told process 0, its own with its start time moved on by the time told.
// Its identifier is the one told, or else that of a holder of its own. It tells what the board answered.
const CChildRole kHolderForger("holder-forger", [](CChannel& parent, const Arguments& arguments) {
    const zel::ZelComPtr<IUnknown> target = parent.ReceiveObject();
    CProcessIdentity named{static_cast<ULONG>(std::stoul(arguments[1])), std::stoll(arguments[2])};
    if (named.Id == 0) {
        named = {GetCurrentProcessId(), IdentityOf(GetCurrentProcess()).StartTime + named.StartTime};
    }
    // Of a holder that exists, so that the board finds the segment in which the holder would say that it has closed.
    const auto own = Create<IZelResourceHolderLink>(zeltk::CLINFO_ZelResourceHolder.clsid);
    GUID id{};
    std::memcpy(&id, arguments[3].data(), sizeof id);
    if (id == GUID{}) {
        CProcessIdentity process{};
        zel::ZelComBSTR program;
        Require(own->Identify(&id, &process, program.Put()), "Identify");
    }
    zel::ZelComPtr<IUnknown> holder;
    if (arguments[0] == "image") {
        zel::ObjectPtr<CForgedImage> image;
        Require(zel::CreateObject(image, id, named), "CreateObject");
        holder = zel::ZelComPtr<IUnknown>(image->GetControllingUnknown());
    } else {
        zel::ObjectPtr<CPlainHolder> plain;
        Require(zel::CreateObject(plain, id, named), "CreateObject");
        holder = zel::ZelComPtr<IUnknown>(plain->GetControllingUnknown());
    }

    const auto names = As<IZelTitleServerNamedRegions>(target);
    BareRegion region(target.Get());
    CLSID callbackClass = zel::OsCreateGuid();
    // Any object serves as the callback, which nothing calls here.
    const HRESULT answers[] = {
        As<IZelTitleServerTargetConnect>(target)->Connect(holder.Get()),
        region.CreateServerRegion(holder.Get()),
        names->CreateRegionCallback(Bstr(L"Cam"), NamedRegionCallbackType_Sound, &callbackClass, holder.Get(),
                                    holder.Get(), Bstr(L"")),
        names->KeepPictureAlive3(Bstr(L"Cam"), holder.Get()),
    };
    std::string told;
    for (const HRESULT answer : answers) {
        told += ResultText(answer) + " ";
    }
    parent.Send(told);
    parent.WaitUntilClosed();
});

std::string Refusals(int requests) {
    std::string refusals;
    for (int request = 0; request < requests; ++request) {
        refusals += ResultText(E_ACCESSDENIED) + " ";
    }
    return refusals;
}

// The board would watch the process that a holder names, and keep all made in its name until that process ends: for
// good, or until the board ends, or for as long as a lease lasts that the forger holds itself.
TEST(Impostors, HoldersThatNameAnotherProcessThanTheirCallersAreRefused) {
    Board board;
    const BareRegion honest(board, kPlace, 1);
    GUID honestId{};
    CProcessIdentity honestProcess{};
    zel::ZelComBSTR program;
    ASSERT_OK(As<IZelResourceHolderLink>(honest.Holder())->Identify(&honestId, &honestProcess, program.Put()));
    CChildProcess bystander(kBystander);
    const zel::UniqueHandle bystanderProcess(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, bystander.Id()));
    CProcessIdentity ended{};
    {
        CChildProcess gone(kBystander);
        const zel::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, gone.Id()));
        ended = IdentityOf(process.get());
    }
    const struct {
        const char* named;
        CProcessIdentity process;
        GUID id;
    } forgeries[] = {
        {"the board", IdentityOf(GetCurrentProcess()), {}},
        {"a bystander", IdentityOf(bystanderProcess.get()), {}},
        {"a process that has ended", ended, {}},
        {"the forger, as it started later", {0, 1}, {}},
        {"the forger, with the holder of a client of the board's", {0, 0}, honestId},
    };
    for (const auto& forgery : forgeries) {
        for (const char* kind : {"image", "plain"}) {
            SCOPED_TRACE(std::string(kind) + " holder in the name of " + forgery.named);
            CChildProcess forger(kHolderForger, ForgeryOf(kind, forgery.process, forgery.id));
            forger.Channel().SendObject(board.Target());
            EXPECT_EQ(forger.Channel().Receive(), Refusals(4));
            forger.Kill();
            EXPECT_EQ(board.ClientCount(), 0);
            EXPECT_EQ(board.RegionCount(), 1);
        }
    }
}

// There the system does not name the caller, but the board's own process is never the caller's.
TEST(Impostors, HoldersThatNameTheBoardAreRefusedByABoardInASingleThreadedApartment) {
    std::thread([] {
        ASSERT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            const Board board;
            for (const char* kind : {"image", "plain"}) {
                SCOPED_TRACE(std::string(kind) + " holder");
                CChildProcess forger(kHolderForger, ForgeryOf(kind, IdentityOf(GetCurrentProcess())));
                forger.Channel().SendObject(board.Target());
                EXPECT_EQ(ReceiveServingTheApartment(forger.Channel()), Refusals(4));
                forger.Kill();
                EXPECT_EQ(board.RegionCount(), 0);
            }
        }
        CoUninitialize();
    }).join();
}

}  // namespace
}  // namespace zeltest
