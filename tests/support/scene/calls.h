#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "framework/com_bstr.h"
#include "framework/com_ptr.h"

namespace zeltest {

// Throws, naming the call and its result, unless the result is S_OK.
void Require(HRESULT result, const char* call);

// Another interface of an object that has to have it. The source is a raw pointer or a holder.
template <class Interface, class Source>
zel::ZelComPtr<Interface> As(const Source& source) {
    zel::ZelComPtr<Interface> answer;
    Require(zel::Query(source, answer), "QueryInterface");
    return answer;
}

// An object of a registered in-process class.
template <class Interface>
zel::ZelComPtr<Interface> Create(REFCLSID clsid) {
    zel::ZelComPtr<Interface> object;
    Require(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.PutVoid()),
            "CoCreateInstance");
    return object;
}

// Reads a class identifier that a test has passed to its child as text.
CLSID ToClsid(std::string_view text);

// A string argument that lasts until the end of the statement: names->SetMute(Bstr(L"logo"), 1).
class Bstr {
public:
    explicit Bstr(std::wstring_view text) : m_Text(text) {}

    operator BSTR() const { return m_Text.Get(); }

private:
    zel::ZelComBSTR m_Text;
};

// Asks until the condition holds. The limit is only there to end a test that has already failed.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace zeltest
