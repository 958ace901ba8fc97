// ReportingCallback.dll: a region callback component that reports everything it is given to the client that registered
// it, as a notification "<label>: <event>". Its init string is the label, perhaps followed by '!' and the beginning of
// the events that it is to refuse. With the label "plain" it lacks the interface for further languages.

#include <string>

#include "framework/class_factory.h"
#include "framework/com_bstr.h"
#include "interfaces/title_interfaces.h"

namespace {

template <class... Numbers>
std::wstring Event(const wchar_t* name, Numbers... numbers) {
    return (name + ... + (L" " + std::to_wstring(numbers)));
}

// The size, with the first and the last byte.
std::wstring Bytes(const BYTE* bytes, ULONG cb) {
    return cb == 0 ? L" bytes 0" : Event(L" bytes", cb, bytes[0], bytes[cb - 1]);
}

class CReportingCallback : public zel::ZelComObjectRoot<CReportingCallback, &zel::CLINFO_NULL>,
                           public IZelTitleRegionInitCallback,
                           public IZelTitleRegionSoundCallback,
                           public IZelTitleRegionSoundCallbackLng,
                           public IZelTitleRegionVideoCallback,
                           public IZelTitleRegionCustomDataCallback {
public:
    struct Interfaces {
        static bool Find(CReportingCallback& object, REFIID riid, void** ppv) {
            using All = zel::InterfaceList<IZelTitleRegionInitCallback, IZelTitleRegionSoundCallback,
                                           IZelTitleRegionSoundCallbackLng, IZelTitleRegionVideoCallback,
                                           IZelTitleRegionCustomDataCallback>;
            const bool withheld = object.m_Label == L"plain" && riid == IID_IZelTitleRegionSoundCallbackLng;
            return !withheld && All::Find(object, riid, ppv);
        }
    };

    void FinalRelease() {
        if (m_pTarget) {
            Report(L"released");
        }
    }

    STDMETHODIMP RegionInitCallback(BSTR name, GUID* registration, BSTR initText, IUnknown* target) override {
        const std::wstring_view text = zel::TextOf(initText);
        const size_t mark = text.find(L'!');
        m_Label = text.substr(0, mark);
        m_Refused = mark != std::wstring_view::npos ? text.substr(mark + 1) : L"";
        m_bstrName = name;
        m_Registration = *registration;
        ZEL_RETURN_IF_NOT_OK(zel::Query(target, m_pTarget));
        return Report(L"init " + std::wstring(m_bstrName.View()));
    }

    STDMETHODIMP SetSoundShot(LONG shot) override { return Report(Event(L"shot", shot)); }
    STDMETHODIMP AddSound(ULONG cb, BYTE* samples) override { return Report(L"sound" + Bytes(samples, cb)); }
    STDMETHODIMP AddSilence(ULONG cb) override { return Report(Event(L"silence", cb)); }

    STDMETHODIMP SetSoundShot(LONG index, LONG shot) override {
        return Report(Event(L"lng", index) + Event(L" shot", shot));
    }
    STDMETHODIMP AddSound(LONG index, ULONG cb, BYTE* samples) override {
        return Report(Event(L"lng", index) + L" sound" + Bytes(samples, cb));
    }
    STDMETHODIMP AddSilence(LONG index, ULONG cb) override {
        return Report(Event(L"lng", index) + Event(L" silence", cb));
    }

    STDMETHODIMP RegionVideoCallbackProc(LONG shot, LONG dx, LONG dy, CTitleShotDataType type, LONG cb,
                                         BYTE* picture) override {
        return Report(Event(L"video", shot, dx, dy, static_cast<int>(type)) + Bytes(picture, cb));
    }

    STDMETHODIMP AddCustomDataBuff(LONG type, LONG language, LONGLONG shot, BYTE* data, ULONG cb) override {
        return Report(Event(L"data", type, language, shot) + Bytes(data, cb));
    }

private:
    HRESULT Report(const std::wstring& event) {
        const zel::ZelComBSTR text(m_Label + L": " + event);
        m_pTarget->SendRegionCallbackNotification(m_bstrName.Get(), &m_Registration, text.Get());
        return !m_Refused.empty() && event.starts_with(m_Refused) ? S_FALSE : S_OK;
    }

    std::wstring m_Label;
    std::wstring m_Refused;
    zel::ZelComBSTR m_bstrName;
    GUID m_Registration{};
    zel::ZelComPtr<IZelTitleNamedRegionsCallbacks> m_pTarget;
};

}  // namespace

// Each test registers the class under an identifier of its own.
STDAPI DllGetClassObject(REFCLSID /*rclsid*/, REFIID riid, void** ppv) {
    return zel::ZelComClassFactory<CReportingCallback>::GetClassObject(riid, ppv);
}

STDAPI DllCanUnloadNow() {
    return S_FALSE;
}

STDAPI DllRegisterServer() {
    return E_NOTIMPL;
}

STDAPI DllUnregisterServer() {
    return E_NOTIMPL;
}
