#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "framework/com_object.h"
#include "framework/component_loader.h"
#include "interfaces/toolkit_interfaces.h"
#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene/calls.h"

namespace zeltest {

inline constexpr HRESULT kTimedOut = zel::HResultFromWin32(ERROR_TIMEOUT);

// What a target has been through. It outlives the target.
struct TargetHistory {
    std::atomic<int> cleanUps = 0;
    std::atomic<bool> cleanedUpOutsideMta = false;
    std::atomic<bool> destroyed = false;
};

// The least of a server target: it aggregates the two managers, and records owners until they have gone.
class CToolkitTarget : public zel::ZelComObjectRoot<CToolkitTarget, &zel::CLINFO_NULL>,
                       public IZelResourceServerCallBack {
public:
    zel::ZelComPtr<IUnknown> m_pFifoMgr;
    zel::ZelComPtr<IUnknown> m_pSharedRAMMgr;
    zel::ZelComPtr<IZelResourceCallbacksMgr> m_pResourceServer;
    const std::shared_ptr<TargetHistory> m_pHistory = std::make_shared<TargetHistory>();

    using Interfaces = zel::InterfaceList<IZelResourceServerCallBack,
                                          zel::Aggregated<IZelRAMServerFifoMgr, &CToolkitTarget::m_pFifoMgr>,
                                          zel::Aggregated<IZelRAMServerFifoMgr2, &CToolkitTarget::m_pFifoMgr>,
                                          zel::Aggregated<IZelRAMServerFifoMgr3, &CToolkitTarget::m_pFifoMgr>,
                                          zel::Aggregated<IZelRAMServerFifoMgrEx, &CToolkitTarget::m_pFifoMgr>,
                                          zel::Aggregated<IZelServerSharedRAMMgr, &CToolkitTarget::m_pSharedRAMMgr>>;

    HRESULT FinalConstruct();
    void FinalRelease() { m_pHistory->destroyed = true; }

    STDMETHODIMP ReleaseOwnerResources(IUnknown* pOwner) override;

    // Records the holder's owner inside an operation, after running whatever is to happen meanwhile.
    zel::ZelComPtr<IZelResourceOwner> Connect(IUnknown* holder, const std::function<void()>& meanwhile = [] {});
    size_t Records();

    zel::ZelComPtr<IZelRAMServerFifo> OpenFifo(CTitleFifoId id);
    zel::ZelComPtr<IZelServerSharedRAM> OpenBlock(CTitleFifoId id);

private:
    std::vector<zel::ZelComPtr<IZelResourceOwner>> m_Owners;
};

zel::ObjectPtr<CToolkitTarget> MakeTarget();

// An application's two managers, attached to a target.
struct ToolkitClient {
    explicit ToolkitClient(IUnknown* target);

    zel::ZelComPtr<IZelRAMClientFifo> MakeFifo(LONGLONG size) const;
    zel::ZelComPtr<IZelClientSharedRAM> MakeBlock(CTitleFifoId id, ULONG size) const;

    zel::ZelComPtr<IZelRAMClientFifoMgr> fifos;
    zel::ZelComPtr<IZelClientSharedRAMMgr> blocks;
};

CTitleFifoId IdOf(const zel::ZelComPtr<IZelRAMClientFifo>& writer);

// Commits a shot whose every byte follows from its number, and checks one.
HRESULT WriteShot(IZelRAMClientFifo& writer, LONG number, ULONG bytes, LONG timeout = 0);
testing::AssertionResult IsShot(const CTitleShotFifoEntry& entry, LONG number, ULONG bytes);

std::vector<CTitleShotFifoEntry> Peek(IZelRAMServerFifo& reader, ULONG most);

// A target, a client in the same process, and both ends of a queue between them.
struct FifoScene {
    explicit FifoScene(LONGLONG size) : writer(client.MakeFifo(size)), reader(target->OpenFifo(IdOf(writer))) {}

    zel::ObjectPtr<CToolkitTarget> target = MakeTarget();
    ToolkitClient client{target.Get()};
    zel::ZelComPtr<IZelRAMClientFifo> writer;
    zel::ZelComPtr<IZelRAMServerFifo> reader;
};

}  // namespace zeltest
