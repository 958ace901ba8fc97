/*
 * Passes a client target's questions about its channel on to the server target. Most methods hand
 * their arguments unchanged to the server method of the same name through Forward, and those for
 * times, name and format mask first refuse null pointers. Two kinds need translation: properties,
 * whose numbers differ on the server, and custom-data languages, for which the server wants the
 * name of a type instead of its index.
 */
#pragma once

#include "client/forwarder.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// The client target's questions about the output channel as a whole: its name, properties, clocks, pixel types and
// custom-data types. It keeps no state.
class CFormatRequests : public virtual CForwarder,
                        public IZelTitleTargetProperties,
                        public IZelTitleTargetTimes,
                        public IZelTitleTargetTimesEx,
                        public IZelTitleTargetName,
                        public IZelTitleTargetCustomData2,
                        public IZelTitleTargetVideoFormats {
public:
    STDMETHODIMP GetTargetProperty(CTitleTargetProperty index, LONG* value) override;

    // Both pointers are required, so a caller who wants only one of the values must still give
    // room for the other.
    STDMETHODIMP GetTargetAnchorTimes(ULONG* shot, ULONG* ms) override {
        return zel::AnyNull(shot, ms) ? E_POINTER : Forward(&Times::GetTargetAnchorTimes, shot, ms);
    }
    STDMETHODIMP GetTargetTimes(ULONG* render, ULONG* show) override {
        return zel::AnyNull(render, show) ? E_POINTER : Forward(&Times::GetTargetTimes, render, show);
    }
    // Shares its name with the 32-bit method above. The types of the pointers choose between them,
    // and this one asks a different server interface, TimesEx.
    STDMETHODIMP GetTargetAnchorTimes(ULONGLONG* shot, ULONG* ms, ULONGLONG* fileTime, ULONGLONG* counter) override {
        return zel::AnyNull(shot, ms, fileTime, counter)
                   ? E_POINTER
                   : Forward(&TimesEx::GetTargetAnchorTimes, shot, ms, fileTime, counter);
    }
    STDMETHODIMP GetTargetTimes(ULONGLONG* render, ULONGLONG* show) override {
        return zel::AnyNull(render, show) ? E_POINTER : Forward(&TimesEx::GetTargetTimes, render, show);
    }

    STDMETHODIMP GetTargetName(BSTR* name) override {
        return name == nullptr ? E_POINTER : Forward(&IZelTitleServerTargetName::GetTargetName, name);
    }
    STDMETHODIMP GetTargetVideoFormatsMask(ULONG* mask) override {
        return mask == nullptr ? E_POINTER : Forward(&IZelTitleServerVideoFormats::GetTargetVideoFormatsMask, mask);
    }

    STDMETHODIMP GetCustomDataTypesCount(LONG* count) override {
        return Forward(&CustomData::GetCustomDataTypesCount, count);
    }
    // The one custom-data question that the server answers by index, which is why
    // ForwardByTypeName can use it to translate.
    STDMETHODIMP GetCustomDataTypeName(LONG type, BSTR* name) override {
        return Forward(&CustomData::GetCustomDataTypeName, type, name);
    }
    STDMETHODIMP GetCustomDataLngsCount(LONG type, LONG* count) override {
        return ForwardByTypeName(&CustomData::GetCustomDataLngsCount, type, count);
    }
    STDMETHODIMP GetCustomDataLngName(LONG type, LONG language, BSTR* name) override {
        return ForwardByTypeName(&CustomData::GetCustomDataLngName, type, language, name);
    }

private:
    using Times = IZelTitleServerTargetTimes;
    using TimesEx = IZelTitleServerTargetTimesEx;
    using CustomData = IZelTitleServerCustomDataTargetLng2;

    // Applications know a custom-data type by its index, the server by its name.
    template <class Method, class... Arguments>
    HRESULT ForwardByTypeName(Method method, LONG type, Arguments... arguments) const {
        // Fetched once, so that the name comes from the same server object that is then asked
        // about it. For type 2 and language 0, GetCustomDataLngName first asks for the name of
        // type 2, then calls the method with that name, 0 and the caller's pointer.
        zel::ZelComPtr<CustomData> server;
        ZEL_RETURN_IF_NOT_OK(Fetch(server));
        zel::ZelComBSTR typeName;
        // An index that the server refuses ends the call here with the server's own error.
        ZEL_RETURN_IF_NOT_OK(server->GetCustomDataTypeName(type, typeName.Put()));
        return (server.Get()->*method)(typeName.Get(), arguments...);
    }
};

}  // namespace zeltv
