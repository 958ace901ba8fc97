#include "client/target/connection.h"

#include <utility>

namespace zeltv {
namespace {

thread_local const CConnectScope* innermostScope = nullptr;

}  // namespace

CConnectScope::CConnectScope(const void* clientTarget, ClientConnection& connection)
    : m_nAddress(reinterpret_cast<ULONGLONG>(clientTarget)),
      m_Connection(connection),
      m_pOuter(std::exchange(innermostScope, this)) {}

CConnectScope::~CConnectScope() {
    innermostScope = m_pOuter;
}

ClientConnection* CConnectScope::Find(ULONGLONG address) {
    return innermostScope != nullptr && innermostScope->m_nAddress == address ? &innermostScope->m_Connection : nullptr;
}

}  // namespace zeltv
