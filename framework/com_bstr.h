#pragma once

#include <windows.h>

#include <wtypes.h>

#include <string_view>
#include <utility>

namespace zel {

// The system's string functions, bound by name at each use. One that cannot be bound answers null or 0.
BSTR SysAllocStringDyn(const OLECHAR* text) noexcept;
BSTR SysAllocStringLenDyn(const OLECHAR* text, UINT length) noexcept;
BSTR SysAllocStringByteLenDyn(LPCSTR bytes, UINT count) noexcept;
void SysFreeStringDyn(BSTR text) noexcept;
UINT SysStringLenDyn(BSTR text) noexcept;
UINT SysStringByteLenDyn(BSTR text) noexcept;

// The characters before the first zero; null stands for the empty string.
inline std::wstring_view TextOf(const wchar_t* text) {
    return text != nullptr ? text : L"";
}

inline bool EqualWStr(const wchar_t* a, const wchar_t* b) {
    return TextOf(a) == TextOf(b);
}

// Owns one automation string. Null and the empty string compare equal but stay distinct values. Construction and
// assignment throw std::bad_alloc when the string cannot be allocated. It is not synchronised.
class ZelComBSTR {
public:
    ZelComBSTR() = default;
    explicit ZelComBSTR(const wchar_t* text);
    // Takes the characters before the first zero; an empty view gives null.
    explicit ZelComBSTR(std::wstring_view text);
    ZelComBSTR(const ZelComBSTR& other) : ZelComBSTR(CopyOf(other.m_str)) {}
    ZelComBSTR(ZelComBSTR&& other) noexcept : m_str(other.Detach()) {}
    ~ZelComBSTR() { Clear(); }

    // A failed assignment leaves the holder null.
    ZelComBSTR& operator=(const ZelComBSTR& other);
    ZelComBSTR& operator=(ZelComBSTR&& other) noexcept;
    ZelComBSTR& operator=(const wchar_t* text);
    ZelComBSTR& operator=(std::wstring_view text);

    // A copy by byte length, so that zero characters and an odd length survive.
    static ZelComBSTR CopyOf(BSTR text);
    // The same, for the caller to free; null when it cannot be allocated.
    BSTR Copy() const noexcept;
    HRESULT CopyTo(BSTR* out) const noexcept;

    // A failure leaves the string as it was.
    HRESULT Append(const wchar_t* text) noexcept;
    HRESULT Append(const wchar_t* text, int count) noexcept;
    HRESULT Append(std::wstring_view text) noexcept;

    void Clear() noexcept;
    // The caller takes over the string.
    BSTR Detach() noexcept { return std::exchange(m_str, nullptr); }
    // Empties the holder and gives the place for an output parameter.
    BSTR* Put() noexcept;

    BSTR Get() const { return m_str; }
    // All the characters, zeros included.
    std::wstring_view View() const { return {m_str, SysStringLenDyn(m_str)}; }

    bool operator==(const ZelComBSTR& other) const { return View() == other.View(); }
    bool operator==(const wchar_t* text) const { return View() == TextOf(text); }

private:
    BSTR m_str = nullptr;
};

}  // namespace zel
