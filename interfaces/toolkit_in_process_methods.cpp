// What the proxy and the stub do for the toolkit's IN_PROCESS_ONLY methods: the objects that these hand out are of use
// in the board's process alone.

#include "interfaces/toolkit_interfaces.h"

HRESULT CALLBACK IZelRAMServerFifoMgr_OpenServerFifo_Proxy(IZelRAMServerFifoMgr*, CTitleFifoId*, IUnknown**) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelRAMServerFifoMgr_OpenServerFifo_Stub(IZelRAMServerFifoMgr*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelRAMServerFifoMgr2_OpenServerFifo_Proxy(IZelRAMServerFifoMgr2*, CTitleFifoId*, IUnknown**) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelRAMServerFifoMgr2_OpenServerFifo_Stub(IZelRAMServerFifoMgr2*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelServerSharedRAMMgr_OpenSharedRAM_Proxy(IZelServerSharedRAMMgr*, CTitleFifoId*, IUnknown**) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelServerSharedRAMMgr_OpenSharedRAM_Stub(IZelServerSharedRAMMgr*) {
    return E_NOTIMPL;
}
