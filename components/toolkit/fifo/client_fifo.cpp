#include "components/toolkit/fifo/client_fifo.h"

#include <array>
#include <chrono>

#include "components/toolkit/watching/process.h"
#include "framework/scope_exit.h"

namespace zeltk {
namespace {

constexpr LONG kNoTimeLimit = -1;
constexpr HRESULT kTimedOut = zel::HResultFromWin32(ERROR_TIMEOUT);

}  // namespace

HRESULT CZelRAMClientFifo::Open(const CFifoTicket& ticket, uint32_t fifoBytes) {
    m_Id = ticket.Id;
    m_Space.SetSize(fifoBytes);
    ZEL_RETURN_IF_NOT_OK(m_Segment.Open(CSharedName(SharedKind::kFifo, m_Id), FifoBodyBytes(fifoBytes)));
    m_hReaderProcess = OpenProcessByIdentity(ticket.Reader);
    m_hPopped.reset(OpenEventW(SYNCHRONIZE, FALSE, CSharedName(SharedKind::kFifoEvent, m_Id).Get()));
    return m_hPopped ? S_OK : zel::kNotFound;
}

STDMETHODIMP CZelRAMClientFifo::GetFifoId(CTitleFifoId* pId) {
    return zel::Answer(pId, m_Id);
}

STDMETHODIMP CZelRAMClientFifo::GetWriteSpace(ULONG cb, ULONG min_cb, BYTE** ppAddress, ULONG* pGranted, LONG Timeout) {
    zel::Answer(pGranted, 0);
    ZEL_RETURN_IF_NOT_OK(zel::Answer(ppAddress, nullptr));
    if (min_cb > cb) {
        return E_INVALIDARG;
    }
    // No space at all is no answer to a caller that wants some.
    const uint32_t least = std::max<ULONG>(min_cb, cb != 0 ? 1 : 0);
    if (least > m_Space.Size()) {
        return E_OUTOFMEMORY;
    }
    if (!TryGrant(cb, least)) {
        ZEL_RETURN_IF_NOT_OK(AwaitGrant(cb, least, Timeout));
    }
    const Extent grant = m_Space.Granted().value_or(Extent{});
    *ppAddress = RingOf(m_Segment.Body()) + grant.offset;
    zel::Answer(pGranted, grant.bytes);
    return S_OK;
}

STDMETHODIMP CZelRAMClientFifo::CommitWrite(ULONG skip_cb, ULONG cb, const CTitleShotFifoInfo* pInfo) {
    if (pInfo == nullptr) {
        return E_POINTER;
    }
    const std::optional<Extent> grant = m_Space.Granted();
    if (!grant) {
        return E_UNEXPECTED;
    }
    if (uint64_t{skip_cb} + cb > grant->bytes) {
        return E_INVALIDARG;
    }
    FifoSlot& slot = Control().slots[m_Space.Committed() % kMaxQueuedShots];
    slot.offset.store(grant->offset + skip_cb, std::memory_order_relaxed);
    slot.bytes.store(cb, std::memory_order_relaxed);
    slot.info = *pInfo;
    m_Space.Commit(skip_cb + cb);
    Control().committed = m_Space.Committed();
    return S_OK;
}

bool CZelRAMClientFifo::TryGrant(uint32_t wanted, uint32_t least) {
    m_Space.Reclaim(Control().popped);
    return m_Space.Grant(wanted, least);
}

HRESULT CZelRAMClientFifo::AwaitGrant(uint32_t wanted, uint32_t least, LONG timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const zel::ScopeExit stopWaiting([&] { Control().writerWaits = 0; });
    while (Control().readerGone == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 && timeoutMs != kNoTimeLimit) {
            return kTimedOut;
        }
        // The flag goes up before the last look, so the reader either sees the flag or has its change seen.
        Control().writerWaits = 1;
        if (TryGrant(wanted, least)) {
            return S_OK;
        }
        if (Control().readerGone != 0 || !AwaitPop(timeoutMs == kNoTimeLimit ? INFINITE : static_cast<DWORD>(left))) {
            break;
        }
    }
    return RPC_E_DISCONNECTED;
}

// False when the board's process has ended.
bool CZelRAMClientFifo::AwaitPop(DWORD timeoutMs) const {
    const std::array<HANDLE, 2> handles{m_hPopped.get(), m_hReaderProcess.get()};
    const DWORD result = WaitForMultipleObjects(m_hReaderProcess ? 2 : 1, handles.data(), FALSE, timeoutMs);
    return result == WAIT_OBJECT_0 || result == WAIT_TIMEOUT;
}

}  // namespace zeltk
