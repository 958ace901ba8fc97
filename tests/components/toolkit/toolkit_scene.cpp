#include "tests/components/toolkit/toolkit_scene.h"

#include <cstring>

namespace zeltest {
namespace {

BYTE ByteOfShot(LONG number, ULONG index) {
    return static_cast<BYTE>(static_cast<ULONG>(number) * 31 + index * 7 + index / 256);
}

}  // namespace

HRESULT CToolkitTarget::FinalConstruct() {
    IUnknown* self = GetControllingUnknown();
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pFifoMgr, zeltk::CLINFO_ZelRAMServerFifoMgr.clsid, self));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pSharedRAMMgr, zeltk::CLINFO_ZelServerSharedRAMMgr.clsid, self));
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(m_pResourceServer, zeltk::CLINFO_ZelResourceCallbacksMgr.clsid));
    return m_pResourceServer->Init(self);
}

STDMETHODIMP CToolkitTarget::ReleaseOwnerResources(IUnknown* /*pOwner*/) {
    // A thread that merely borrows the process's multithreaded apartment would be told S_OK here.
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (joined != S_FALSE) {
        m_pHistory->cleanedUpOutsideMta = true;
    }
    if (SUCCEEDED(joined)) {
        CoUninitialize();
    }
    m_pResourceServer->BeginUnownedOperation();
    {
        const std::lock_guard lock(*this);
        std::erase_if(m_Owners, [](const auto& owner) { return owner->IsReleased() != 0; });
    }
    m_pResourceServer->EndOperation();
    ++m_pHistory->cleanUps;
    return S_OK;
}

zel::ZelComPtr<IZelResourceOwner> CToolkitTarget::Connect(IUnknown* holder, const std::function<void()>& meanwhile) {
    zel::ZelComPtr<IUnknown> operationOwner;
    EXPECT_OK(m_pResourceServer->BeginOperation(holder, operationOwner.Put(), nullptr));
    const zel::ZelComPtr<IZelResourceOwner> owner(operationOwner);
    if (owner) {
        meanwhile();
        {
            const std::lock_guard lock(*this);
            m_Owners.push_back(owner);
        }
        m_pResourceServer->EndOperation();
    }
    return owner;
}

size_t CToolkitTarget::Records() {
    const std::lock_guard lock(*this);
    return m_Owners.size();
}

zel::ZelComPtr<IZelRAMServerFifo> CToolkitTarget::OpenFifo(CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> reader;
    EXPECT_OK(zel::ZelComPtr<IZelRAMServerFifoMgr>(m_pFifoMgr)->OpenServerFifo(&id, reader.Put()));
    return zel::ZelComPtr<IZelRAMServerFifo>(reader);
}

zel::ZelComPtr<IZelServerSharedRAM> CToolkitTarget::OpenBlock(CTitleFifoId id) {
    zel::ZelComPtr<IUnknown> block;
    EXPECT_OK(zel::ZelComPtr<IZelServerSharedRAMMgr>(m_pSharedRAMMgr)->OpenSharedRAM(&id, block.Put()));
    return zel::ZelComPtr<IZelServerSharedRAM>(block);
}

zel::ObjectPtr<CToolkitTarget> MakeTarget() {
    zel::ObjectPtr<CToolkitTarget> target;
    EXPECT_OK(zel::CreateObject(target));
    return target;
}

ToolkitClient::ToolkitClient(IUnknown* target)
    : fifos(Create<IZelRAMClientFifoMgr>(zeltk::CLINFO_ZelRAMClientFifoMgr.clsid)),
      blocks(Create<IZelClientSharedRAMMgr>(zeltk::CLINFO_ZelClientSharedRAMMgr.clsid)) {
    EXPECT_OK(fifos->AttachServer(target));
    EXPECT_OK(blocks->AttachServer(target));
}

zel::ZelComPtr<IZelRAMClientFifo> ToolkitClient::MakeFifo(LONGLONG size) const {
    zel::ZelComPtr<IUnknown> fifo;
    EXPECT_OK(fifos->CreateFifo(1, size, size, size, nullptr, fifo.Put()));
    return zel::ZelComPtr<IZelRAMClientFifo>(fifo);
}

zel::ZelComPtr<IZelClientSharedRAM> ToolkitClient::MakeBlock(CTitleFifoId id, ULONG size) const {
    zel::ZelComPtr<IUnknown> block;
    EXPECT_OK(blocks->CreateSharedRAM(&id, size, block.Put()));
    return zel::ZelComPtr<IZelClientSharedRAM>(block);
}

CTitleFifoId IdOf(const zel::ZelComPtr<IZelRAMClientFifo>& writer) {
    CTitleFifoId id{};
    EXPECT_OK(zel::ZelComPtr<IZelRAMFifoId>(writer)->GetFifoId(&id));
    return id;
}

HRESULT WriteShot(IZelRAMClientFifo& writer, LONG number, ULONG bytes, LONG timeout) {
    BYTE* space = nullptr;
    ZEL_RETURN_IF_NOT_OK(writer.GetWriteSpace(bytes, bytes, &space, nullptr, timeout));
    for (ULONG index = 0; index < bytes; ++index) {
        space[index] = ByteOfShot(number, index);
    }
    CTitleShotFifoInfo info{sizeof(CTitleShotInfoEx), {}};
    info.Info.ShotNumber = number;
    return writer.CommitWrite(0, bytes, &info);
}

testing::AssertionResult IsShot(const CTitleShotFifoEntry& entry, LONG number, ULONG bytes) {
    CTitleShotInfoEx info{};
    std::memcpy(&info, entry.Info, sizeof(info));
    if (entry.InfoSize != sizeof(info) || info.ShotNumber != number || entry.cb != bytes) {
        return testing::AssertionFailure() << "shot " << info.ShotNumber << " of " << entry.cb << " bytes";
    }
    for (ULONG index = 0; index < bytes; ++index) {
        if (entry.Data[index] != ByteOfShot(number, index)) {
            return testing::AssertionFailure() << "shot " << number << " is torn at byte " << index;
        }
    }
    return testing::AssertionSuccess();
}

std::vector<CTitleShotFifoEntry> Peek(IZelRAMServerFifo& reader, ULONG most) {
    std::vector<CTitleShotFifoEntry> entries(most);
    ULONG count = 0;
    EXPECT_OK(reader.PeekEntries(most, entries.data(), &count));
    entries.resize(count);
    return entries;
}

}  // namespace zeltest
