#include <string>

#include "framework/os_services.h"
#include "interfaces/toolkit_interfaces.h"
#include "tests/support/facade.h"
#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

using zel::ZelComPtr;

class Connecting : public testing::Test {
protected:
    // The width of the board's frame, or the failure of asking for it.
    LONG WidthSeen() const {
        CTargetParams params{};
        const HRESULT result = m_pTarget->GetTargetParams(&params);
        return result == S_OK ? params.m_DX : result;
    }

    Board m_Board{{.width = 96}};
    ZelComPtr<IZelTitleTarget> m_pTarget = Create<IZelTitleTarget>(CLSID_ZelTitleTarget);
};

TEST_F(Connecting, HappensOnceAndEndsWithTheLastRegion) {
    EXPECT_EQ(WidthSeen(), E_INVALIDARG);
    EXPECT_RESULT(m_pTarget->ConnectPearTarget(nullptr), E_POINTER);
    ASSERT_OK(m_pTarget->ConnectPearTarget(m_Board.Target()));
    EXPECT_EQ(WidthSeen(), 96);

    Board other;
    CLSID manager = other.Publish();
    EXPECT_RESULT(m_pTarget->ConnectPearTarget(other.Target()), E_UNEXPECTED);
    EXPECT_RESULT(m_pTarget->ConnectLocalHost(&manager, 0), E_UNEXPECTED);
    EXPECT_EQ(other.ClientCount(), 0);

    ZelComPtr<IUnknown> region;
    ASSERT_OK(As<IZelTitleSurface>(m_pTarget)->CreateTitleRectRegion(nullptr, 4096, 4096, region.Put()));
    m_pTarget.Release();
    ASSERT_OK(m_Board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    EXPECT_EQ(m_Board.ClientCount(), 1);
    region.Release();
    EXPECT_TRUE(WaitUntil([&] { return m_Board.ClientCount() == 0 && m_Board.RegionCount() == 0; }));
}

TEST_F(Connecting, ThroughALocalManagerPassesItsRefusalsOn) {
    CLSID manager = m_Board.Publish();
    CLSID unknown = zel::OsCreateGuid();
    EXPECT_RESULT(m_pTarget->ConnectLocalHost(nullptr, 0), E_POINTER);
    EXPECT_RESULT(m_pTarget->ConnectLocalHost(&unknown, 0), REGDB_E_CLASSNOTREG);
    EXPECT_RESULT(m_pTarget->ConnectLocalHost(&manager, 1), E_INVALIDARG);
    ASSERT_OK(m_pTarget->ConnectLocalHost(&manager, 0));
    EXPECT_EQ(WidthSeen(), 96);
}

// This machine stands in for the host "studio", and no other host answers.
HRESULT WINAPI ActivateInStudio(REFCLSID clsid, IUnknown* outer, DWORD context, COSERVERINFO* host, DWORD count,
                                MULTI_QI* queries) {
    EXPECT_EQ(context, static_cast<DWORD>(CLSCTX_REMOTE_SERVER));
    if (!zel::EqualWStr(host->pwszName, L"studio")) {
        return zel::HResultFromWin32(RPC_S_SERVER_UNAVAILABLE);
    }
    return CoCreateInstanceEx(clsid, outer, CLSCTX_LOCAL_SERVER, nullptr, count, queries);
}

TEST_F(Connecting, ToARemoteHostActivatesTheManagerThere) {
    const CImportRedirect activation(L"ZelTavrix.dll", "CoCreateInstanceEx", ActivateInStudio);
    CLSID manager = m_Board.Publish();
    EXPECT_RESULT(m_pTarget->ConnectRemoteHost(Bstr(L"studio"), nullptr, 0), E_POINTER);
    EXPECT_RESULT(m_pTarget->ConnectRemoteHost(Bstr(L"attic"), &manager, 0),
                  zel::HResultFromWin32(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_RESULT(m_pTarget->ConnectRemoteHost(Bstr(L"studio"), &manager, 1), E_INVALIDARG);
    ASSERT_OK(m_pTarget->ConnectRemoteHost(Bstr(L"studio"), &manager, 0));
    EXPECT_EQ(WidthSeen(), 96);
}

TEST_F(Connecting, RefusesAnObjectThatIsNoServerTarget) {
    for (const IID& missing : {IID_IZelTitleServerTarget, IID_IZelTitleServerTargetConnect}) {
        const auto impostor = CFacade::Of(m_Board.Target());
        impostor->Hide(missing);
        EXPECT_RESULT(m_pTarget->ConnectPearTarget(impostor->GetControllingUnknown()), E_NOINTERFACE);
        EXPECT_EQ(m_Board.ClientCount(), 0);
    }
    EXPECT_OK(m_pTarget->ConnectPearTarget(m_Board.Target()));
}

TEST_F(Connecting, PrefersThePublishedTargetToTheOneGiven) {
    m_Board.SetProperty(ZelServerTargetProperty_EnableROTRegistration, 1);
    const auto signpost = CFacade::Of(nullptr);
    signpost->Replace(IID_IZelTitleServerTargetConnectROT, m_Board.As<IZelTitleServerTargetConnectROT>().Get());
    ASSERT_OK(m_pTarget->ConnectPearTarget(signpost->GetControllingUnknown()));
    EXPECT_EQ(WidthSeen(), 96);
}

HRESULT WINAPI NoRunningObjectTable(DWORD /*reserved*/, IRunningObjectTable** /*table*/) {
    return E_FAIL;
}

TEST_F(Connecting, UsesTheTargetGivenWhenItsPublicationFails) {
    m_Board.SetProperty(ZelServerTargetProperty_EnableROTRegistration, 1);
    const CImportRedirect table(L"ZelTavrix.dll", "GetRunningObjectTable", NoRunningObjectTable);
    ASSERT_OK(m_pTarget->ConnectPearTarget(m_Board.Target()));
    EXPECT_EQ(WidthSeen(), 96);
}

HRESULT WINAPI RefuseToAttach(IUnknown* /*manager*/, IUnknown* /*server*/) {
    return E_ABORT;
}

TEST_F(Connecting, IsNotUndoneWhenTheQueueManagerFails) {
    constexpr int kAttachServer = 5;
    const auto manager = Create<IZelRAMClientFifoMgr>(zeltk::CLINFO_ZelRAMClientFifoMgr.clsid);
    const CMethodRedirect attach(manager.Get(), kAttachServer, RefuseToAttach);
    EXPECT_RESULT(m_pTarget->ConnectPearTarget(m_Board.Target()), E_ABORT);
    EXPECT_RESULT(m_pTarget->ConnectPearTarget(m_Board.Target()), E_UNEXPECTED);
    EXPECT_EQ(WidthSeen(), 96);
}

TEST_F(Connecting, ComponentFollowsNoAddressThatAStrangerGivesIt) {
    const auto component = Create<IZelTitleTargetVekHelper>(CLSID_ZelTitleTargetVekHelper);
    for (const ULONGLONG address : {0ULL, 8ULL, ~0ULL, reinterpret_cast<ULONGLONG>(m_pTarget.Get())}) {
        EXPECT_RESULT(component->ConnectPearTarget(m_Board.Target(), address), E_INVALIDARG);
    }
    EXPECT_EQ(m_Board.ClientCount(), 0);
}

LSTATUS WINAPI NothingIsRegistered(HKEY /*parent*/, const char* /*name*/, HKEY* /*key*/) {
    return ERROR_FILE_NOT_FOUND;
}

TEST_F(Connecting, AndCreatingFailCleanlyWithoutTheComponents) {
    const Client client(m_Board);
    const CImportRedirect registry(L"ZelTavrix.dll", "RegOpenKeyA", NothingIsRegistered);
    ZelComPtr<IUnknown> object;
    EXPECT_RESULT(CoCreateInstance(CLSID_ZelTitleTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                  zel::kFileNotFound);
    EXPECT_RESULT(m_pTarget->ConnectPearTarget(m_Board.Target()), zel::kFileNotFound);
    EXPECT_RESULT(client.As<IZelTitleSurface>()->CreateTitleRectRegion(nullptr, 4096, 4096, object.Put()),
                  E_OUTOFMEMORY);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace zeltest
