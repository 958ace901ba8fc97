#include <future>

#include "framework/com_bstr.h"
#include "framework/os_services.h"
#include "tests/components/toolkit/toolkit_scene.h"
#include "tests/support/process_use.h"

namespace zeltest {
namespace {

zel::ZelComPtr<IZelResourceHolder> MakeHolder() {
    return Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
}

// A real holder behind a front that can tamper with what it says, or be slow to say it.
class CHolderFront : public zel::ZelComObjectRoot<CHolderFront, &zel::CLINFO_NULL>, public IZelResourceHolderLink {
public:
    using Interfaces = zel::InterfaceList<IZelResourceHolderLink>;
    using Tamper = std::function<void(CProcessIdentity&)>;

    static zel::ObjectPtr<CHolderFront> Make(IZelResourceHolder* holder, Tamper tamper) {
        zel::ObjectPtr<CHolderFront> front;
        EXPECT_OK(zel::CreateObject(front, holder, std::move(tamper)));
        return front;
    }

    CHolderFront(IZelResourceHolder* holder, Tamper tamper) : m_pLink(holder), m_Tamper(std::move(tamper)) {}

    STDMETHODIMP Identify(GUID* pId, CProcessIdentity* pProcess, BSTR* pProgram) override {
        ZEL_RETURN_IF_NOT_OK(m_pLink->Identify(pId, pProcess, pProgram));
        m_Tamper(*pProcess);
        return S_OK;
    }
    STDMETHODIMP KeepLease(IUnknown* pLease) override { return m_pLink->KeepLease(pLease); }

private:
    zel::ZelComPtr<IZelResourceHolderLink> m_pLink;
    Tamper m_Tamper;
};

TEST(Owners, GoOneByOneAsTheirHoldersAreClosedOrReleased) {
    const auto target = MakeTarget();
    const auto closed = MakeHolder();
    auto released = MakeHolder();
    const auto first = target->Connect(closed.Get());
    const auto firstAgain = target->Connect(closed.Get());
    const auto second = target->Connect(released.Get());
    EXPECT_OK(first->IsSameOwner(firstAgain.Get()));
    EXPECT_RESULT(first->IsSameOwner(second.Get()), S_FALSE);
    EXPECT_RESULT(first->IsSameOwner(nullptr), S_FALSE);
    EXPECT_FALSE(first->IsReleased());

    ASSERT_OK(closed->Close());
    EXPECT_TRUE(first->IsReleased());
    EXPECT_FALSE(second->IsReleased());
    EXPECT_TRUE(WaitUntil([&] { return target->Records() == 1; }));

    released.Release();
    EXPECT_TRUE(second->IsReleased());
    EXPECT_TRUE(WaitUntil([&] { return target->Records() == 0; }));
    EXPECT_FALSE(target->m_pHistory->cleanedUpOutsideMta);
}

// A region keeps its owner for as long as its client's stubs may hold it, which may be as long as the client lives.
TEST(Owners, LetGoOfTheirHoldersSegmentsOnceTheyHaveSeenThemGo) {
    const auto target = MakeTarget();
    const int sections = OpenSections();
    const int views = MappedViews();
    auto holder = MakeHolder();
    const auto owner = target->Connect(holder.Get());
    EXPECT_EQ(OpenSections(), sections + 2);
    EXPECT_EQ(MappedViews(), views + 2);

    ASSERT_OK(holder->Close());
    holder.Release();
    EXPECT_TRUE(owner->IsReleased());
    EXPECT_EQ(OpenSections(), sections);
    EXPECT_EQ(MappedViews(), views);
    EXPECT_TRUE(owner->IsReleased());
}

TEST(Owners, OperationsNeedAnOpenHolderOrAnOwner) {
    const auto target = MakeTarget();
    const auto& server = target->m_pResourceServer;
    const auto holder = MakeHolder();
    const auto owner = target->Connect(holder.Get());
    zel::ZelComPtr<IUnknown> out;
    const auto withoutTarget = Create<IZelResourceCallbacksMgr>(zeltk::CLINFO_ZelResourceCallbacksMgr.clsid);
    EXPECT_RESULT(withoutTarget->BeginOperation(holder.Get(), out.Put(), nullptr), E_UNEXPECTED);
    EXPECT_RESULT(server->BeginOperation(nullptr, out.Put(), nullptr), E_POINTER);
    EXPECT_RESULT(server->BeginOperation(target.Get(), out.Put(), nullptr), E_NOINTERFACE);
    EXPECT_RESULT(server->BeginOwnerOperation(holder.Get(), out.Put(), nullptr), E_NOINTERFACE);

    holder->Close();
    EXPECT_RESULT(server->BeginOperation(holder.Get(), out.Put(), nullptr), E_UNEXPECTED);
    EXPECT_FALSE(out);
    ASSERT_OK(server->BeginOwnerOperation(owner.Get(), out.Put(), nullptr));
    EXPECT_OK(owner->IsSameOwner(out.Get()));
    server->EndOperation();
}

TEST(Owners, WhatAnOperationRecordsForAHolderClosedMeanwhileIsCleanedUpToo) {
    const auto target = MakeTarget();
    const auto holder = MakeHolder();
    const auto inner = MakeHolder();
    target->Connect(holder.Get(), [&] {
        target->Connect(inner.Get());
        target->m_pResourceServer->BeginUnownedOperation();
        target->m_pResourceServer->EndOperation();
        holder->Close();
        EXPECT_TRUE(WaitUntil([&] { return target->m_pHistory->cleanUps == 1; }));
    });
    EXPECT_TRUE(WaitUntil([&] { return target->Records() == 1; }));
}

TEST(Owners, KeepTheTargetOnlyUntilTheLastHasGone) {
    auto target = MakeTarget();
    auto history = target->m_pHistory;
    target.Release();
    EXPECT_TRUE(history->destroyed);

    target = MakeTarget();
    history = target->m_pHistory;
    const auto holder = MakeHolder();
    target->Connect(holder.Get());
    target.Release();
    EXPECT_FALSE(history->destroyed);
    holder->Close();
    EXPECT_TRUE(WaitUntil([&] { return history->destroyed.load(); }));
    EXPECT_EQ(history->cleanUps, 1);
}

TEST(Owners, AHungClientHoldsUpNobodyElse) {
    const auto target = MakeTarget();
    const auto hung = MakeHolder();
    std::promise<void> called;
    std::promise<void> recovered;
    const auto front = CHolderFront::Make(hung.Get(), [&](CProcessIdentity&) {
        called.set_value();
        recovered.get_future().wait();
    });
    auto connected = std::async(std::launch::async, [&] { return target->Connect(front.Get()); });
    called.get_future().wait();

    target->Connect(MakeHolder().Get());
    EXPECT_TRUE(WaitUntil([&] { return target->Records() == 0; }));
    recovered.set_value();
    EXPECT_FALSE(connected.get()->IsReleased());
}

TEST(Owners, AHolderOnAnotherMachineIsFollowedByALease) {
    const auto target = MakeTarget();
    const auto holder = MakeHolder();
    const auto front = CHolderFront::Make(holder.Get(), [](CProcessIdentity& process) { ++process.StartTime; });
    const auto owner = target->Connect(front.Get());
    EXPECT_FALSE(owner->IsReleased());
    holder->Close();
    EXPECT_TRUE(owner->IsReleased());
    EXPECT_TRUE(WaitUntil([&] { return target->Records() == 0; }));
}

TEST(Owners, DescribeThemselvesThroughACollection) {
    const auto target = MakeTarget();
    const auto holder = MakeHolder();
    const auto owner = target->Connect(holder.Get());
    const auto collection =
        Create<IZelResourcesOwnersInfoCollection>(zeltk::CLINFO_ZelResourcesOwnersInfoCollection.clsid);
    GUID id{};
    zel::ZelComBSTR program;
    zel::ZelComBSTR name;
    ULONG process = 0;
    for (const wchar_t* given : std::initializer_list<const wchar_t*>{L"Logo", nullptr}) {
        ASSERT_OK(owner->SetName(zel::ZelComBSTR(given).Get()));
        ASSERT_OK(owner->GetOwnerInfo(&id, program.Put(), &process, name.Put()));
        ASSERT_OK(collection->AddOwnerInfo(&id, program.Get(), process, name.Get()));
    }

    GUID listedId{};
    ULONG listedProcess = 0;
    ASSERT_OK(collection->GetOwnerInfo(0, &listedId, program.Put(), &listedProcess, name.Put()));
    EXPECT_TRUE(listedId == id && id != GUID{});
    EXPECT_EQ(program.View(), L"toolkit_tests.exe");
    EXPECT_EQ(listedProcess, GetCurrentProcessId());
    EXPECT_EQ(name.View(), L"Logo");
    ASSERT_OK(collection->GetOwnerInfo(1, nullptr, nullptr, nullptr, name.Put()));
    EXPECT_EQ(name.Get(), nullptr);
    EXPECT_RESULT(collection->GetOwnerInfo(2, &id, program.Put(), &process, name.Put()), E_INVALIDARG);
}

TEST(Owners, HundredsOfRegionsComeAndGoFromSeveralThreadsAndLeaveNothing) {
    const auto target = MakeTarget();
    const ToolkitClient client(target.Get());
    const auto comeAndGo = [&](int regions) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
        std::vector<zel::ZelComPtr<IUnknown>> parts;
        for (int region = 0; region < regions; ++region) {
            const auto holder = MakeHolder();
            const auto writer = client.MakeFifo(4096);
            target->Connect(holder.Get());
            parts.emplace_back(holder);
            parts.emplace_back(client.MakeBlock(IdOf(writer), 60));
            parts.emplace_back(target->OpenFifo(IdOf(writer)));
            parts.emplace_back(target->OpenBlock(IdOf(writer)));
        }
    };
    comeAndGo(1);
    const uint64_t mapped = MappedBytes();
    const int handles = OpenHandles();

    // Each round outlasts the watching threads, which therefore start and end many times too.
    for (int round = 0; round < 24; ++round) {
        const int regions = round == 0 ? 100 : 2;
        auto other = std::async(std::launch::async, comeAndGo, regions);
        comeAndGo(regions);
        other.get();
        ASSERT_TRUE(WaitUntil([&] { return target->Records() == 0; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return MappedBytes() <= mapped; })) << MappedBytes() - mapped;
    // Each long-lived mutex gets an event when it is first contended. A leak would grow with the rounds.
    constexpr int kLateHandles = 16;
    EXPECT_TRUE(WaitUntil([&] { return OpenHandles() <= handles + kLateHandles; })) << OpenHandles() - handles;
}

}  // namespace
}  // namespace zeltest
