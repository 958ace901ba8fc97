#pragma once

#include "framework/com_bstr.h"
#include "framework/com_object.h"
#include "interfaces/title_classes.h"

namespace zeltv {

// Keeps a target in the Running Object Table, under a fresh name, for exactly as long as it lives. It does not change
// after Register, so it needs no lock.
class CTitleServerTargetROTHolder
    : public zel::ZelComObjectRoot<CTitleServerTargetROTHolder, &CLINFO_TitleServerTargetROTHolder>,
      public ITitleServerTargetROTHolder {
public:
    using Interfaces = zel::InterfaceList<ITitleServerTargetROTHolder>;

    HRESULT FinalConstruct();
    void FinalRelease();

    HRESULT Register(IUnknown* target);

    STDMETHODIMP GetROTItemName(BSTR* pName) override;

private:
    zel::ZelComPtr<IUnknown> m_pTarget;
    zel::ZelComBSTR m_bstrItemName;
    zel::ZelComPtr<IRunningObjectTable> m_pROT;
    zel::ZelComPtr<IMoniker> m_pMoniker;
    DWORD m_dwRegister = 0;
};

}  // namespace zeltv
