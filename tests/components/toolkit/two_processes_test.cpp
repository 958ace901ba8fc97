#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "tests/components/toolkit/toolkit_scene.h"
#include "tests/support/child_process.h"
#include "tests/support/process_use.h"

namespace zeltest {
namespace {

constexpr LONG kStreamedShots = 20'000;
constexpr LONGLONG kLargeFifo = 64 * 1024 * 1024;

ULONG BytesOfShot(LONG number) {
    return static_cast<ULONG>(number) * 7919 % 3000;
}

void SendId(CChannel& channel, const CTitleFifoId& id) {
    channel.Send({reinterpret_cast<const char*>(&id), sizeof(id)});
}

CTitleFifoId ReceiveId(CChannel& channel) {
    CTitleFifoId id{};
    channel.Receive().copy(reinterpret_cast<char*>(&id), sizeof(id));
    return id;
}

const CChildRole kStreamer("streamer", [](CChannel& parent, const Arguments&) {
    const auto writer = ToolkitClient(parent.ReceiveObject().Get()).MakeFifo(9000);
    SendId(parent, IdOf(writer));
    for (LONG shot = 0; shot < kStreamedShots; ++shot) {
        ASSERT_OK(WriteShot(*writer, shot, BytesOfShot(shot), -1));
    }
    parent.WaitUntilClosed();
});

// Makes what a region needs, with one shot queued, and lets go of it all when told to.
const CChildRole kApplication("application", [](CChannel& parent, const Arguments&) {
    const ToolkitClient client(parent.ReceiveObject().Get());
    {
        const auto holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
        const auto writer = client.MakeFifo(kLargeFifo);
        const auto block = client.MakeBlock(IdOf(writer), 60);
        EXPECT_OK(WriteShot(*writer, 7, 5000));
        parent.SendObject(holder.Get());
        SendId(parent, IdOf(writer));
        parent.Receive();
        holder->Close();
    }
    parent.Send("closed");
    parent.WaitUntilClosed();
});

// Reads one queue, and never pops.
const CChildRole kStuckBoard("stuck-board", [](CChannel& parent, const Arguments&) {
    const auto target = MakeTarget();
    parent.SendObject(target.Get());
    const auto reader = target->OpenFifo(ReceiveId(parent));
    parent.Send("opened");
    parent.WaitUntilClosed();
});

// Lends the parent a resource holder, and closes it when told.
const CChildRole kHolderLender("holder-lender", [](CChannel& parent, const Arguments&) {
    const auto holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    parent.SendObject(holder.Get());
    parent.Receive();
    EXPECT_OK(holder->Close());
    parent.Send("closed");
    parent.WaitUntilClosed();
});

// Lends the parent a resource holder, and lets go of it when told, as an application that ends does.
const CChildRole kHolderReleaser("holder-releaser", [](CChannel& parent, const Arguments&) {
    auto holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    parent.SendObject(holder.Get());
    parent.Receive();
    holder.Release();
    parent.Send("released");
    parent.WaitUntilClosed();
});

// Lends the parent a resource holder twice: first from an apartment of a thread that then ends, then from the main
// thread. It closes the holder when told.
const CChildRole kHolderFromTwoApartments("holder-from-two-apartments", [](CChannel& parent, const Arguments&) {
    const auto holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    std::thread([&] {
        EXPECT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        parent.SendObject(holder.Get());
        CoUninitialize();
    }).join();
    parent.SendObject(holder.Get());
    parent.Receive();
    EXPECT_OK(holder->Close());
    parent.Send("closed");
    parent.WaitUntilClosed();
});

// A lease that notes its end.
class CLeaseProbe : public zel::ZelComObjectRoot<CLeaseProbe, &zel::CLINFO_NULL>, public IZelResourceLease {
public:
    using Interfaces = zel::InterfaceList<IZelResourceLease>;

    STDMETHODIMP End() override {
        ended = true;
        return S_OK;
    }

    std::atomic<bool> ended = false;
};

std::wstring OwnProgram() {
    std::array<wchar_t, MAX_PATH> path{};
    const std::wstring_view full(path.data(), GetModuleFileNameW(nullptr, path.data(), path.size()));
    return std::wstring(full.substr(full.find_last_of(L"\\/") + 1));
}

// A target in this process, and an application with one region's worth of things in another.
struct ApplicationScene {
    ApplicationScene() {
        application.Channel().SendObject(target.Get());
        owner = target->Connect(application.Channel().ReceiveObject().Get());
        id = ReceiveId(application.Channel());
    }

    void EndRegion(bool killed) {
        if (killed) {
            application.Kill();
        } else {
            application.Channel().Send("close");
            application.Channel().Receive();
        }
    }

    bool HasLargeFifo() const { return MappedBytes() > mappedAtFirst + kLargeFifo / 2; }

    uint64_t mappedAtFirst = MappedBytes();
    zel::ObjectPtr<CToolkitTarget> target = MakeTarget();
    CChildProcess application{kApplication};
    zel::ZelComPtr<IZelResourceOwner> owner;
    CTitleFifoId id{};
};

TEST(ToolkitAcrossProcesses, StreamsShotsWithNoneLostTornOrOutOfOrder) {
    const auto target = MakeTarget();
    CChildProcess streamer(kStreamer);
    streamer.Channel().SendObject(target.Get());
    const auto reader = target->OpenFifo(ReceiveId(streamer.Channel()));
    for (LONG next = 0; next < kStreamedShots;) {
        const auto entries = Peek(*reader, 2);
        for (const CTitleShotFifoEntry& entry : entries) {
            ASSERT_TRUE(IsShot(entry, next, BytesOfShot(next)));
            ++next;
        }
        if (entries.empty()) {
            SwitchToThread();
        } else {
            ASSERT_OK(reader->PopEntries(entries.size()));
        }
    }
    EXPECT_EQ(streamer.Wait(), 0U);
}

TEST(ToolkitAcrossProcesses, AKilledClientsPictureStaysUntilTheReaderIsReleased) {
    ApplicationScene scene;
    auto reader = scene.target->OpenFifo(scene.id);
    const zel::ZelComPtr<IZelRAMServerFifoStat> statistics(reader);
    ULONG process = 0;
    ASSERT_OK(scene.owner->GetOwnerInfo(nullptr, nullptr, &process, nullptr));
    EXPECT_EQ(process, scene.application.Id());
    EXPECT_FALSE(scene.owner->IsReleased());

    scene.application.Kill();
    ASSERT_TRUE(WaitUntil([&] { return scene.target->Records() == 0; }));
    EXPECT_TRUE(IsShot(Peek(*reader, 1).at(0), 7, 5000));
    EXPECT_TRUE(scene.HasLargeFifo());

    reader.Release();
    EXPECT_TRUE(WaitUntil([&] { return !scene.HasLargeFifo(); }));
    ULONG shots = 1;
    LONGLONG bytes = 0;
    EXPECT_OK(statistics->GetFifoStat(&shots, &bytes, &bytes, &bytes, &bytes));
    EXPECT_EQ(shots, 0U);
}

TEST(ToolkitAcrossProcesses, WhatWasNeverOpenedGoesWithItsClient) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        ApplicationScene scene;
        EXPECT_TRUE(scene.HasLargeFifo());
        scene.EndRegion(killed);

        // The next clean-up must find the owner gone, however soon it comes.
        scene.target->ReleaseOwnerResources(nullptr);
        EXPECT_EQ(scene.target->Records(), 0U);
        EXPECT_TRUE(WaitUntil([&] { return !scene.HasLargeFifo(); }));
        const zel::ZelComPtr<IZelServerSharedRAMMgr> blocks(scene.target);
        EXPECT_TRUE(WaitUntil([&] {
            zel::ZelComPtr<IUnknown> block;
            return blocks->OpenSharedRAM(&scene.id, block.Put()) == zel::kNotFound;
        }));
    }
}

// A holder that comes from another process says who it is with no call to that process, which may have died, and still
// takes a lease.
TEST(ToolkitAcrossProcesses, AHolderFromAnotherProcessSaysWhoItIsWithNoCallToIt) {
    CChildProcess lender(kHolderLender);
    const zel::ZelComPtr<IZelResourceHolderLink> link(lender.Channel().ReceiveObject());
    ASSERT_TRUE(link);
    GUID id{};
    CProcessIdentity process{};
    zel::ZelComBSTR program;
    lender.Kill();
    ASSERT_OK(link->Identify(&id, &process, program.Put()));
    EXPECT_NE(id, GUID{});
    EXPECT_EQ(process.Id, lender.Id());
    EXPECT_EQ(program.View(), OwnProgram());
}

// Nor is it called once its process has ended: the system would fail to reach it as well, and keep the handles of the
// proxy that it had begun.
TEST(ToolkitAcrossProcesses, AHolderWhoseProcessHasEndedIsNotCalled) {
    CChildProcess lender(kHolderLender);
    const zel::ZelComPtr<IZelResourceHolderLink> link(lender.Channel().ReceiveObject());
    const zel::ZelComPtr<IZelResourceHolder> holder(link);
    ASSERT_TRUE(link && holder);
    lender.Kill();
    ASSERT_EQ(lender.Wait(), CChildProcess::kKilled);
    zel::ObjectPtr<CLeaseProbe> lease;
    ASSERT_OK(zel::CreateObject(lease));
    const int handles = OpenHandles();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_RESULT(link->KeepLease(lease->GetControllingUnknown()), RPC_E_DISCONNECTED);
        EXPECT_RESULT(holder->Close(), RPC_E_DISCONNECTED);
    }
    EXPECT_EQ(OpenHandles(), handles);
}

TEST(ToolkitAcrossProcesses, AHolderFromAnotherProcessEndsTheLeasesThatItWasGivenWhenItCloses) {
    CChildProcess lender(kHolderLender);
    const zel::ZelComPtr<IZelResourceHolderLink> link(lender.Channel().ReceiveObject());
    ASSERT_TRUE(link);
    zel::ObjectPtr<CLeaseProbe> lease;
    ASSERT_OK(zel::CreateObject(lease));
    ASSERT_OK(link->KeepLease(lease->GetControllingUnknown()));
    EXPECT_FALSE(lease->ended);
    lender.Channel().Send("close");
    ASSERT_EQ(lender.Channel().Receive(), "closed");
    EXPECT_TRUE(lease->ended);

    GUID id{};
    CProcessIdentity process{};
    zel::ZelComBSTR program;
    EXPECT_RESULT(link->Identify(&id, &process, program.Put()), E_UNEXPECTED);
    EXPECT_RESULT(link->KeepLease(lease->GetControllingUnknown()), E_UNEXPECTED);
}

// What a holder sends, from an apartment that then ends or from another, still reaches it.
TEST(ToolkitAcrossProcesses, AHolderSentFromAnApartmentThatEndedStillTakesALease) {
    CChildProcess lender(kHolderFromTwoApartments);
    const zel::ZelComPtr<IZelResourceHolderLink> fromEndedApartment(lender.Channel().ReceiveObject());
    const zel::ZelComPtr<IZelResourceHolderLink> fromMainThread(lender.Channel().ReceiveObject());
    ASSERT_TRUE(fromEndedApartment && fromMainThread);
    std::array<zel::ObjectPtr<CLeaseProbe>, 2> leases;
    for (auto& lease : leases) {
        ASSERT_OK(zel::CreateObject(lease));
    }
    ASSERT_OK(fromEndedApartment->KeepLease(leases[0]->GetControllingUnknown()));
    ASSERT_OK(fromMainThread->KeepLease(leases[1]->GetControllingUnknown()));
    lender.Channel().Send("close");
    ASSERT_EQ(lender.Channel().Receive(), "closed");
    EXPECT_TRUE(leases[0]->ended && leases[1]->ended);
}

// Any process of the session may write the segment in which a holder tells the boards that it has closed. The holder
// goes by its own word, and so still closes, and cuts its link, when its application lets go of it.
TEST(ToolkitAcrossProcesses, AHolderThatAnotherProcessMarksClosedStillClosesWhenReleased) {
    CChildProcess releaser(kHolderReleaser);
    const zel::ZelComPtr<IZelResourceHolderLink> link(releaser.Channel().ReceiveObject());
    ASSERT_TRUE(link);
    GUID id{};
    CProcessIdentity process{};
    zel::ZelComBSTR program;
    ASSERT_OK(link->Identify(&id, &process, program.Put()));
    std::array<wchar_t, 40> text{};
    StringFromGUID2(id, text.data(), static_cast<int>(text.size()));
    const std::wstring name = std::wstring(L"Local\\ZelToolkit1.Holder.") + text.data();
    const zel::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str()));
    ASSERT_TRUE(mapping);
    const std::unique_ptr<void, zel::ClosedBy<UnmapViewOfFile>> view(
        MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 4));
    ASSERT_TRUE(view);
    zel::ObjectPtr<CLeaseProbe> lease;
    ASSERT_OK(zel::CreateObject(lease));
    ASSERT_OK(link->KeepLease(lease->GetControllingUnknown()));

    auto& state = *static_cast<volatile uint32_t*>(view.get());
    const uint32_t open = state;
    constexpr uint32_t kClosed = 2;
    state = kClosed;
    releaser.Channel().Send("release");
    ASSERT_EQ(releaser.Channel().Receive(), "released");
    EXPECT_TRUE(lease->ended);
    // The link is cut, and reaches nothing of the holder that has gone.
    state = open;
    EXPECT_TRUE(FAILED(link->KeepLease(lease->GetControllingUnknown())));
    EXPECT_EQ(releaser.Wait(), 0U);
}

TEST(ToolkitAcrossProcesses, ManagersServeEveryApartmentAndAWriterOutlivesItsBoard) {
    CChildProcess board(kStuckBoard);
    const zel::ZelComPtr<IUnknown> target = board.Channel().ReceiveObject();
    const ToolkitClient client(target.Get());
    const auto makeInOwnApartment = [&] {
        EXPECT_OK(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        auto fifo = client.MakeFifo(100);
        CoUninitialize();
        return fifo;
    };
    const auto writer = std::async(std::launch::async, makeInOwnApartment).get();
    ASSERT_TRUE(writer);
    CTitleFifoId id = IdOf(writer);
    EXPECT_TRUE(client.MakeBlock(id, 60));

    // Only the board may read, and the method after the one that says so still arrives.
    const zel::ZelComPtr<IZelRAMServerFifoMgr3> manager(target);
    zel::ZelComPtr<IUnknown> reader;
    CFifoTicket ticket{.Writer = {GetCurrentProcessId(), 0}, .Reader = {}, .Id = {}};
    EXPECT_RESULT(manager->OpenServerFifo(&id, reader.Put()), E_NOTIMPL);
    EXPECT_RESULT(manager->CreateFifoEx(1, -1, &ticket, 0), E_INVALIDARG);

    SendId(board.Channel(), id);
    ASSERT_EQ(board.Channel().Receive(), "opened");
    ASSERT_OK(WriteShot(*writer, 1, 100));
    auto written = std::async(std::launch::async, [&] { return WriteShot(*writer, 2, 100, -1); });
    board.Kill();
    EXPECT_RESULT(written.get(), RPC_E_DISCONNECTED);
    EXPECT_TRUE(FAILED(client.fifos->CreateFifo(1, 100, 100, 100, nullptr, reader.Put())));
}

}  // namespace
}  // namespace zeltest
