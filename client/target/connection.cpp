#include "client/target/connection.h"

namespace zeltv {
namespace {

// Not thread_local, which this toolchain allocates at a thread's first use, ending the process if it cannot.
const DWORD innermostScopeSlot = TlsAlloc();

CConnectScope* InnermostScope() {
    return static_cast<CConnectScope*>(TlsGetValue(innermostScopeSlot));
}

}  // namespace

CConnectScope::CConnectScope(const void* clientTarget, ClientConnection& connection)
    : m_nAddress(reinterpret_cast<ULONGLONG>(clientTarget)), m_Connection(connection), m_pOuter(InnermostScope()) {
    TlsSetValue(innermostScopeSlot, this);
}

CConnectScope::~CConnectScope() {
    TlsSetValue(innermostScopeSlot, m_pOuter);
}

ClientConnection* CConnectScope::Find(ULONGLONG address) {
    const CConnectScope* scope = InnermostScope();
    return scope != nullptr && scope->m_nAddress == address ? &scope->m_Connection : nullptr;
}

}  // namespace zeltv
