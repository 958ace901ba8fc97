#pragma once

#include "client/forwarder.h"
#include "client/region/callback_objects.h"

namespace zeltv {

// A client region's custom data, which only a region with a name may send. It goes to the server region by calls, made
// without a lock, and what the server accepts is repeated to the callback objects.
class CClientCustomData : public virtual CForwarder, public IZelTitleRegionCustomData2 {
public:
    STDMETHODIMP GetCustomDataTypesCount(LONG* count) override {
        return Forward(&Server::GetCustomDataTypesCount, count);
    }
    STDMETHODIMP GetCustomDataTypeName(LONG type, BSTR* name) override {
        return Forward(&Server::GetCustomDataTypeName, type, name);
    }
    STDMETHODIMP GetCustomDataLngsCount(LONG type, LONG* count) override {
        return Forward(&Server::GetCustomDataLngsCount, type, count);
    }
    STDMETHODIMP GetCustomDataLngName(LONG type, LONG language, BSTR* name) override {
        return Forward(&Server::GetCustomDataLngName, type, language, name);
    }

    STDMETHODIMP AddCustomDataBSTR(LONG type, LONG language, LONGLONG shot, BSTR data) override {
        ZEL_RETURN_IF_NOT_OK(RequireName());
        ZEL_RETURN_IF_NOT_OK(Forward(&Server::AddCustomDataBSTR, type, language, shot, data));
        Callbacks().OnCustomData(type, language, shot, reinterpret_cast<BYTE*>(data), zel::SysStringByteLenDyn(data));
        return S_OK;
    }

    STDMETHODIMP AddCustomDataBuff(LONG type, LONG language, LONGLONG shot, BYTE* data, ULONG cb) override {
        ZEL_RETURN_IF_NOT_OK(RequireName());
        ZEL_RETURN_IF_NOT_OK(Forward(&Server::AddCustomDataBuff, type, language, shot, data, cb));
        Callbacks().OnCustomData(type, language, shot, data, cb);
        return S_OK;
    }

protected:
    virtual CCallbackObjects& Callbacks() = 0;

private:
    using Server = IZelTitleServerRegionCustomData2;

    HRESULT RequireName() { return Callbacks().HasName() ? S_OK : E_ACCESSDENIED; }
};

}  // namespace zeltv
