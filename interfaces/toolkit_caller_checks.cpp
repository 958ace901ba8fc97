// What the proxy and the stub do for the toolkit's CHECKED_WHEN_CROSSING methods. A client names the process that is to
// use a queue or a block, and the board keeps the memory for as long as that process is there. A call that comes
// through a proxy may name only the process that made it: one that named the board's own process, or some other that
// lives on, would hold the memory for good.

#include <functional>

#include "interfaces/calling_process.h"

namespace {

// As far as the stub can tell. Where the system does not name the caller, it may name any process but the board's own,
// which would keep the memory for as long as the board runs. An application in the board's process uses the target
// without a proxy. A null pointer is left to the object to refuse.
bool IsCallersOwn(const CProcessIdentity* named) {
    return named == nullptr || zeltk::MayBeTheCaller(named->Id);
}

}  // namespace

#define ZEL_LIST(...) __VA_ARGS__

// The proxy passes the call on as it is; the stub lets it reach the object only if the process named is the caller's.
#define ZEL_CHECKED_WHEN_CROSSING(Interface, Method, named, parameters, arguments)                         \
    HRESULT CALLBACK Interface##_##Method##_Proxy parameters {                                             \
        return Interface##_Remote##Method##_Proxy arguments;                                               \
    }                                                                                                      \
    HRESULT __RPC_STUB Interface##_##Method##_Stub parameters {                                            \
        return IsCallersOwn(named) ? std::invoke(&Interface::Method, ZEL_LIST arguments) : E_ACCESSDENIED; \
    }

ZEL_CHECKED_WHEN_CROSSING(IZelRAMServerFifoMgr, CreateFifo, &pTicket->Writer,
                          (IZelRAMServerFifoMgr * This, ULONG Kind, LONG Size, CFifoTicket* pTicket),
                          (This, Kind, Size, pTicket))
ZEL_CHECKED_WHEN_CROSSING(IZelRAMServerFifoMgr2, CreateFifo, &pTicket->Writer,
                          (IZelRAMServerFifoMgr2 * This, ULONG Kind, LONGLONG Size, CFifoTicket* pTicket),
                          (This, Kind, Size, pTicket))
ZEL_CHECKED_WHEN_CROSSING(IZelRAMServerFifoMgr3, CreateFifoEx, &pTicket->Writer,
                          (IZelRAMServerFifoMgr3 * This, ULONG Kind, LONGLONG Size, CFifoTicket* pTicket,
                           ULONG CreateParam),
                          (This, Kind, Size, pTicket, CreateParam))
ZEL_CHECKED_WHEN_CROSSING(IZelServerSharedRAMMgr, CreateSharedRAM, pClient,
                          (IZelServerSharedRAMMgr * This, CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient),
                          (This, pId, Size, pClient))
ZEL_CHECKED_WHEN_CROSSING(IZelServerSharedRAMMgr, CreateSharedRAMEx, pClient,
                          (IZelServerSharedRAMMgr * This, CTitleFifoId* pId, ULONG Size, CProcessIdentity* pClient,
                           ULONG CreateParam),
                          (This, pId, Size, pClient, CreateParam))
