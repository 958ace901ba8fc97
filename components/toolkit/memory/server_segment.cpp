#include "components/toolkit/memory/server_segment.h"

#include <utility>

#include "framework/os_services.h"
#include "framework/result.h"

namespace zeltk {
namespace {

// A client opens a segment as soon as it has asked for it. One that cannot has no way to say so.
constexpr uint64_t kAttachLimitMs = 30'000;

}  // namespace

CServerSegment::CServerSegment(const CTitleFifoId& id, std::shared_ptr<const CWatchedProcess> client)
    : m_Id(id), m_pClient(std::move(client)), m_nCreatedAtMs(zel::OsGetTickCount64()) {}

HRESULT CServerSegment::Create(SharedKind kind, uint64_t bodyBytes) {
    m_nBodyBytes = bodyBytes;
    ZEL_RETURN_IF_NOT_OK(m_Claim.Claim(bodyBytes));
    return m_Memory.Create(CSharedName(kind, m_Id), bodyBytes);
}

bool CServerSegment::IsAbandoned() const {
    if (m_bInUse) {
        return false;
    }
    const ClientState state = m_Memory.Header().client;
    const bool neverCame = state == ClientState::kAwaited && zel::OsGetTickCount64() - m_nCreatedAtMs > kAttachLimitMs;
    return state == ClientState::kClosed || neverCame || m_pClient->HasEnded();
}

}  // namespace zeltk
