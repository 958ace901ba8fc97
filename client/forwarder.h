#pragma once

#include <type_traits>

#include "framework/com_bstr.h"
#include "framework/git_wrapper.h"
#include "framework/mta_proxy.h"
#include "framework/result.h"

namespace zeltv {

// How a client object reaches its counterpart in the board process. Every request gets a pointer for its own thread,
// from the proxy that the object keeps in the multithreaded apartment or else from the Global Interface Table, so any
// apartment may call and no lock is needed. Nothing that the counterpart answers is kept. The groups of requests of one
// object share it as a virtual base.
class CForwarder : public zel::CGITWrapper {
protected:
    // The counterpart's entry in the Global Interface Table; 0 while there is none.
    virtual DWORD ServerCookie() const = 0;

    template <class Server>
    HRESULT Fetch(zel::ZelComPtr<Server>& server) const {
        const DWORD cookie = ServerCookie();
        return cookie == 0 ? E_INVALIDARG : m_ServerProxy.Fetch(*this, cookie, __uuidof(Server), server.PutVoid());
    }

    // The counterpart as it has just arrived, which saves the first request from fetching it.
    void KeepServerProxy(IUnknown* server) const { m_ServerProxy.Keep(server); }

    template <class Server, class... Parameters>
    HRESULT Forward(HRESULT (STDMETHODCALLTYPE Server::*method)(Parameters...),
                    std::type_identity_t<Parameters>... arguments) const {
        zel::ZelComPtr<Server> server;
        ZEL_RETURN_IF_NOT_OK(Fetch(server));
        return (server.Get()->*method)(arguments...);
    }

    // A counterpart that has no list of languages has one language, with a fixed name.
    template <class Server>
    HRESULT ForwardLngsCount(LONG* count) const {
        zel::ZelComPtr<Server> server;
        const HRESULT fetched = Fetch(server);
        if (fetched == E_NOINTERFACE) {
            return zel::Answer(count, 1);
        }
        return fetched == S_OK ? server->GetLngsCount(count) : fetched;
    }

    template <class Server>
    HRESULT ForwardLngName(LONG index, BSTR* name) const {
        zel::ZelComPtr<Server> server;
        const HRESULT fetched = Fetch(server);
        if (fetched == E_NOINTERFACE) {
            return index == 0 ? zel::Guarded([&] { return zel::Answer(name, zel::ZelComBSTR(L"Common").Detach()); })
                              : E_INVALIDARG;
        }
        return fetched == S_OK ? server->GetLngName(index, name) : fetched;
    }

private:
    mutable zel::CMtaProxy m_ServerProxy;
};

}  // namespace zeltv
