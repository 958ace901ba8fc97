#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/components/toolkit/toolkit_scene.h"
#include "tests/support/import_redirect.h"

namespace zeltest {
namespace {

const DWORD kTestThread = GetCurrentThreadId();
int allocationsUntilFailure = 0;

void* AllocateOrFail(size_t bytes) {
    return GetCurrentThreadId() == kTestThread && allocationsUntilFailure-- == 0 ? nullptr : std::malloc(bytes);
}

HRESULT MakeQueueAndBlock(IUnknown* target) {
    zel::ZelComPtr<IZelRAMClientFifoMgr> fifos;
    zel::ZelComPtr<IUnknown> writer;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(fifos, zeltk::CLINFO_ZelRAMClientFifoMgr.clsid));
    ZEL_RETURN_IF_NOT_OK(fifos->AttachServer(target));
    ZEL_RETURN_IF_NOT_OK(fifos->CreateFifo(1, 4096, 4096, 4096, nullptr, writer.Put()));

    CTitleFifoId id = IdOf(zel::ZelComPtr<IZelRAMClientFifo>(writer));
    zel::ZelComPtr<IZelClientSharedRAMMgr> blocks;
    zel::ZelComPtr<IUnknown> block;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(blocks, zeltk::CLINFO_ZelClientSharedRAMMgr.clsid));
    ZEL_RETURN_IF_NOT_OK(blocks->AttachServer(target));
    ZEL_RETURN_IF_NOT_OK(blocks->CreateSharedRAM(&id, 60, block.Put()));

    zel::ZelComPtr<IUnknown> opened;
    ZEL_RETURN_IF_NOT_OK(As<IZelRAMServerFifoMgr>(target)->OpenServerFifo(&id, opened.Put()));
    return As<IZelServerSharedRAMMgr>(target)->OpenSharedRAM(&id, opened.Put());
}

HRESULT MakeOwner(IZelResourceCallbacksMgr& server) {
    server.BeginUnownedOperation();
    server.EndOperation();
    zel::ZelComPtr<IZelResourceHolder> holder;
    zel::ZelComPtr<IUnknown> owner;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(holder, zeltk::CLINFO_ZelResourceHolder.clsid));
    ZEL_RETURN_IF_NOT_OK(server.BeginOperation(holder.Get(), owner.Put(), nullptr));
    server.EndOperation();
    zel::ZelComBSTR program;
    return As<IZelResourceOwner>(owner)->GetOwnerInfo(nullptr, program.Put(), nullptr, nullptr);
}

// Makes a target and all that a region needs of the toolkit, and lets go of it.
HRESULT ComeAndGo() {
    zel::ObjectPtr<CToolkitTarget> target;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(target));
    ZEL_RETURN_IF_NOT_OK(MakeQueueAndBlock(target.Get()));
    ZEL_RETURN_IF_NOT_OK(MakeOwner(*target->m_pResourceServer));
    zel::ZelComPtr<IZelLockedMemory> memory;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(memory, zeltk::CLINFO_ZelLockedMemory.clsid));
    return memory->Allocate(4096, 4096);
}

TEST(ToolkitOutOfMemory, AnyAllocationMayFailAndNothingStaysBehind) {
    // The system keeps two handles from a process's first activation and its first named object on.
    Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    const CImportRedirect failing(L"ZelToolkit.dll", "malloc", AllocateOrFail);

    // The C++ runtime of each module keeps two handles for a thread, from its first exception or sleep until it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_RESULT(ComeAndGo(), E_OUTOFMEMORY);
    const int handles = OpenHandles();

    for (int failed = 0; allocationsUntilFailure < 0; ++failed) {
        allocationsUntilFailure = failed;
        const HRESULT result = ComeAndGo();
        ASSERT_TRUE(result == S_OK || (result == E_OUTOFMEMORY && allocationsUntilFailure < 0)) << failed;
    }
    // Each long-lived mutex gets an event when it is first contended.
    constexpr int kLateHandles = 8;
    EXPECT_TRUE(WaitUntil([&] { return OpenHandles() <= handles + kLateHandles; })) << OpenHandles() - handles;
}

}  // namespace
}  // namespace zeltest
