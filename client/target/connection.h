#pragma once

#include "framework/com_ptr.h"
#include "interfaces/toolkit_interfaces.h"

namespace zeltv {

// What ties one client target to its server target. The connect component sets the cookie once, before other threads
// use the target, so no lock guards it.
struct ClientConnection {
    // The server reclaims what this client held when the holder has gone.
    zel::ZelComPtr<IZelResourceHolder> m_pResourceHolder;
    DWORD m_dwServerCookie = 0;
    zel::ZelComPtr<IZelRAMClientFifoMgr> m_pClientFifoMgr;
    zel::ZelComPtr<IZelClientSharedRAMMgr> m_pClientSharedRAMMgr;
};

// Makes a client target's address good for the connect component, on this thread and for the life of the scope. The
// component is a registered class that anyone can hand any number, so it never follows the address itself.
class CConnectScope {
public:
    CConnectScope(const void* clientTarget, ClientConnection& connection);
    CConnectScope(const CConnectScope&) = delete;
    CConnectScope& operator=(const CConnectScope&) = delete;
    ~CConnectScope();

    ULONGLONG Address() const { return m_nAddress; }

    // Null unless the client target at that address is the one that this thread is connecting.
    static ClientConnection* Find(ULONGLONG address);

private:
    ULONGLONG m_nAddress;
    ClientConnection& m_Connection;
    // A single-threaded apartment may start another connection while it waits for a call.
    CConnectScope* m_pOuter;
};

}  // namespace zeltv
