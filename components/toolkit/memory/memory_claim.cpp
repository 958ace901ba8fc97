#include "components/toolkit/memory/memory_claim.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace zeltk {
namespace {

// The system hands out address space in units of this size, however little is asked for.
constexpr uint64_t kSmallestClaim = 64 * 1024;

std::atomic<uint64_t> claimedBytes = 0;

uint64_t ClaimableBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    return status.ullTotalPhys / 2;
}

}  // namespace

CMemoryClaim::~CMemoryClaim() {
    GiveBack();
}

HRESULT CMemoryClaim::Claim(uint64_t bytes) {
    GiveBack();
    bytes = std::max(bytes, kSmallestClaim);
    static const uint64_t claimable = ClaimableBytes();
    uint64_t claimed = claimedBytes;
    do {
        if (bytes > claimable - claimed) {
            return E_OUTOFMEMORY;
        }
    } while (!claimedBytes.compare_exchange_weak(claimed, claimed + bytes));
    m_nBytes = bytes;
    return S_OK;
}

void CMemoryClaim::GiveBack() {
    claimedBytes -= std::exchange(m_nBytes, 0);
}

}  // namespace zeltk
