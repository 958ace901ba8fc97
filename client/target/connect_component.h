#pragma once

#include "framework/com_object.h"
#include "framework/git_wrapper.h"
#include "interfaces/title_classes.h"

namespace zeltv {

// Obtains a server target and ties a client target to it. A client target makes one for each connect call, in its own
// process and without a proxy between them. It keeps no state and takes no lock.
class CZelTitleTargetVekHelper
    : public zel::ZelComObjectRoot<CZelTitleTargetVekHelper, &CLINFO_ZelTitleTargetVekHelper>,
      public zel::CGITWrapper,
      public IZelTitleTargetVekHelper {
public:
    using Interfaces = zel::InterfaceList<IZelTitleTargetVekHelper>;

    STDMETHODIMP ConnectRemoteHost(BSTR hostName, GUID* managerClass, LONG targetNumber, ULONGLONG client) override;
    STDMETHODIMP ConnectLocalHost(GUID* managerClass, LONG targetNumber, ULONGLONG client) override;
    // No step is undone when a later one fails: once the server is registered, the client counts as connected.
    STDMETHODIMP ConnectPearTarget(IUnknown* server, ULONGLONG client) override;

private:
    HRESULT ConnectThrough(IZelTitleServerTargetMgr& manager, LONG targetNumber, ULONGLONG client);
};

}  // namespace zeltv
