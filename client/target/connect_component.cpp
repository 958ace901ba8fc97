/*
 * Ties a client target to a server target. The two host calls create a server manager, take one
 * target from it by number and pass it to ConnectPearTarget, which also accepts a server that the
 * caller already has. The client arrives as a plain number and is found through the CConnectScope
 * that is innermost on the calling thread, so a connect call works only inside such a scope. The
 * connection found there supplies the resource holder and the managers to attach, and receives the
 * cookie.
 */
#include "client/target/connect_component.h"

#include "client/target/connection.h"
#include "framework/com_bstr.h"
#include "framework/os_services.h"

namespace zeltv {
namespace {

// The entry lasts as long as its holder, that is, for this lookup only.
HRESULT FindInRunningObjectTable(IUnknown* server, zel::ZelComPtr<IUnknown>& found) {
    zel::ZelComPtr<IZelTitleServerTargetConnectROT> publisher;
    ZEL_RETURN_IF_NOT_OK(zel::Query(server, publisher));
    // Declared before the table and the moniker, so it is released after them: the entry is still
    // there when GetObject looks for it.
    zel::ZelComPtr<IUnknown> holder;
    ZEL_RETURN_IF_NOT_OK(publisher->GetROTHolder(holder.Put()));
    zel::ZelComPtr<ITitleServerTargetROTHolder> entry;
    ZEL_RETURN_IF_NOT_OK(zel::Query(holder, entry));
    zel::ZelComBSTR itemName;
    ZEL_RETURN_IF_NOT_OK(entry->GetROTItemName(itemName.Put()));

    zel::ZelComPtr<IRunningObjectTable> table;
    ZEL_RETURN_IF_NOT_OK(GetRunningObjectTable(0, table.Put()));
    zel::ZelComPtr<IMoniker> moniker;
    // An item moniker equals another with the same delimiter and item name, so both must match
    // what the server registered.
    ZEL_RETURN_IF_NOT_OK(CreateItemMoniker(L"!", zel::TextOf(itemName.Get()).data(), moniker.Put()));
    return table->GetObject(moniker.Get(), found.Put());
}

// A target that is not published, or whose entry cannot be read, is used as it was given.
zel::ZelComPtr<IUnknown> PreferPublished(IUnknown* server) {
    zel::ZelComPtr<IUnknown> published;
    // The result is dropped on purpose: after a failure at any step the pointer is still null, and
    // the next line tests only that.
    FindInRunningObjectTable(server, published);
    return published ? published : zel::ZelComPtr<IUnknown>(server);
}

// Both queries come before Connect, so an object that is not a server target is refused before it
// gets the client's holder.
HRESULT Announce(IUnknown* server, IZelResourceHolder* holder) {
    // This interface only proves that the object is a server target.
    zel::ZelComPtr<IZelTitleServerTarget> target;
    ZEL_RETURN_IF_NOT_OK(zel::Query(server, target));
    zel::ZelComPtr<IZelTitleServerTargetConnect> connections;
    ZEL_RETURN_IF_NOT_OK(zel::Query(server, connections));
    return connections->Connect(holder);
}

}  // namespace

STDMETHODIMP CZelTitleTargetVekHelper::ConnectRemoteHost(BSTR hostName, GUID* managerClass, LONG targetNumber,
                                                         ULONGLONG client) {
    if (managerClass == nullptr) {
        return E_POINTER;
    }
    zel::ZelComPtr<IZelTitleServerTargetMgr> manager;
    ZEL_RETURN_IF_NOT_OK(zel::OsCreateRemoteServerInstance(hostName, *managerClass, nullptr,
                                                           __uuidof(IZelTitleServerTargetMgr), manager.PutVoid()));
    return ConnectThrough(*manager, targetNumber, client);
}

STDMETHODIMP CZelTitleTargetVekHelper::ConnectLocalHost(GUID* managerClass, LONG targetNumber, ULONGLONG client) {
    if (managerClass == nullptr) {
        return E_POINTER;
    }
    zel::ZelComPtr<IZelTitleServerTargetMgr> manager;
    ZEL_RETURN_IF_NOT_OK(zel::OsCreateLocalServerInstance(*managerClass, nullptr, __uuidof(IZelTitleServerTargetMgr),
                                                          manager.PutVoid()));
    return ConnectThrough(*manager, targetNumber, client);
}

// The order of the checks decides the error: a client that is already connected gets E_UNEXPECTED
// even if the server is null.
STDMETHODIMP CZelTitleTargetVekHelper::ConnectPearTarget(IUnknown* server, ULONGLONG client) {
    ClientConnection* const connection = CConnectScope::Find(client);
    if (connection == nullptr) {
        return E_INVALIDARG;
    }
    if (connection->m_dwServerCookie != 0) {
        return E_UNEXPECTED;
    }
    if (server == nullptr) {
        return E_POINTER;
    }
    const zel::ZelComPtr<IUnknown> target = PreferPublished(server);
    ZEL_RETURN_IF_NOT_OK(Announce(target.Get(), connection->m_pResourceHolder.Get()));
    // From here on the cookie is nonzero, so another attempt on this connection ends in
    // E_UNEXPECTED, even if an attach below fails.
    ZEL_RETURN_IF_NOT_OK(RegisterInterface(target.Get(), &connection->m_dwServerCookie));
    ZEL_RETURN_IF_NOT_OK(connection->m_pClientFifoMgr->AttachServer(target.Get()));
    // The shared RAM manager is optional, and without one the connection is complete here. The
    // FIFO manager above is not: it must be set before the call.
    return connection->m_pClientSharedRAMMgr ? connection->m_pClientSharedRAMMgr->AttachServer(target.Get()) : S_OK;
}

HRESULT CZelTitleTargetVekHelper::ConnectThrough(IZelTitleServerTargetMgr& manager, LONG targetNumber,
                                                 ULONGLONG client) {
    zel::ZelComPtr<IUnknown> server;
    ZEL_RETURN_IF_NOT_OK(manager.get_TargetByIndex(targetNumber, server.Put()));
    return ConnectPearTarget(server.Get(), client);
}

}  // namespace zeltv
