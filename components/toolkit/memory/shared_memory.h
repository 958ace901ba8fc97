#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/unique_handle.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltk {

enum class SharedKind { kFifo, kFifoEvent, kBlock, kHolder };

// The name under which the processes of a session find a kernel object. Making one does not allocate, so a client
// cannot run out of memory between asking for a segment and opening it.
class CSharedName {
public:
    CSharedName(SharedKind kind, const GUID& id);
    CSharedName(SharedKind kind, const CTitleFifoId& id);

    const wchar_t* Get() const { return m_Text.data(); }

private:
    std::array<wchar_t, 80> m_Text{};
};

enum class ClientState : uint32_t { kAwaited, kAttached, kClosed };

// The start of every segment. Through it the board learns that the client has finished, with no call either way.
struct alignas(64) SegmentHeader {
    std::atomic<ClientState> client;
};
static_assert(sizeof(SegmentHeader) == 64 && std::atomic<ClientState>::is_always_lock_free);

// One process's view of a named segment of shared memory: the header, then a body whose size both sides know. The
// segment is zero-filled at first and lasts until its last view has gone.
class CSharedMemory {
public:
    // Refuses a name that is taken.
    HRESULT Create(const CSharedName& name, uint64_t bodyBytes);
    HRESULT Open(const CSharedName& name, uint64_t bodyBytes);
    // Gives back this process's view and handle.
    void Close();

    bool IsMapped() const { return m_pView != nullptr; }
    SegmentHeader& Header() const { return *static_cast<SegmentHeader*>(m_pView.get()); }
    BYTE* Body() const { return static_cast<BYTE*>(m_pView.get()) + sizeof(SegmentHeader); }

private:
    HRESULT Map(zel::UniqueHandle mapping, uint64_t bodyBytes);

    zel::UniqueHandle m_hMapping;
    std::unique_ptr<void, zel::ClosedBy<UnmapViewOfFile>> m_pView;
};

}  // namespace zeltk
