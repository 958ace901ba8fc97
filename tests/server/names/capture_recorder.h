#pragma once

#include <fmt/xchar.h>

#include "tests/server/names/name_scene.h"

namespace zeltest {

// A capture callback that notes what it is handed. It is not told the size of a picture, so it reads as much as it
// expects the region to hold.
class CRecorder : public zel::ZelComObjectRoot<CRecorder, &zel::CLINFO_NULL>, public IZelTitleRegionCaptureCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegionCaptureCallback>;

    STDMETHODIMP BeginShot(LONG SoundBytes, LONG Is16x9, LONGLONG GlobalShot) override {
        calls.push_back(fmt::format(L"shot {} of {} bytes, wide {}", GlobalShot, SoundBytes, Is16x9));
        return wants;
    }
    STDMETHODIMP AddSound(LONG LngIndex, BYTE* Buff, LONG cb) override {
        samples.assign(reinterpret_cast<int16_t*>(Buff), reinterpret_cast<int16_t*>(Buff + cb));
        return Note(fmt::format(L"sound {}", LngIndex));
    }
    STDMETHODIMP PutShot(BYTE* field0, BYTE* field1, LONG stride, CTitleShotDataType type) override {
        if (field0 == nullptr && field1 == nullptr) {
            return Note(fmt::format(L"no picture, stride {}, type {}", stride, int{type}));
        }
        picture = DecodeFields(field0, field1, stride, type, expected.Width(), expected.Height());
        return Note(L"picture");
    }
    STDMETHODIMP AddCustomData(BSTR TypeName, BSTR LngName, CCustomDataRecord* Data) override {
        return Note(fmt::format(L"{}/{}: {}", TypeName, LngName, std::wstring(Data->Data, Data->Data + Data->cb)));
    }
    STDMETHODIMP SetSignalState(BSTR Name, CZelTitleRegionSignalQuality Quality, ULONGLONG Delay,
                                double Rate) override {
        return Note(fmt::format(L"{} at quality {}, {} behind, {} fps", Name, int{Quality}, Delay, Rate));
    }
    STDMETHODIMP AddCustomDataType(BSTR TypeName, BSTR LngName) override {
        return Note(fmt::format(L"type {}/{}", TypeName, LngName));
    }

    Texts TakeCalls() { return std::exchange(calls, {}); }

    HRESULT wants = S_OK;
    Rect expected;  // The size of the region whose pictures it is handed.
    Texts calls;
    Picture picture;
    std::vector<int16_t> samples;

private:
    // A failure here is to change nothing.
    HRESULT Note(const std::wstring& call) {
        calls.push_back(call);
        return E_FAIL;
    }
};

inline zel::ObjectPtr<CRecorder> MakeRecorder(const Rect& expected = {}) {
    zel::ObjectPtr<CRecorder> recorder;
    Require(zel::CreateObject(recorder), "CreateObject");
    recorder->expected = expected;
    return recorder;
}

// Hands the recorder to the board for the name.
inline HRESULT AttachRecorder(const Board& board, const std::wstring& name, IZelTitleRegionCaptureCallback* recorder) {
    return board.As<IZelTitleServerSetCaptureCallback>()->SetCaptureCallback(zel::ZelComBSTR(name.c_str()).Get(),
                                                                             recorder);
}

}  // namespace zeltest
