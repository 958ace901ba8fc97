/*
 * Implements an owning string holder on top of system functions that are looked up by name at each
 * call. CallBound turns a failed lookup into null or 0; OrThrow turns null into an exception for
 * constructors and assignments, while Copy, CopyTo and Append report failure by their results.
 * Null is a legitimate value, so each path tests for it before it takes a null answer as a lack of
 * memory.
 */
#include "framework/com_bstr.h"

#include <oleauto.h>

#include <algorithm>
#include <climits>
#include <new>

#include "framework/module_cache.h"
#include "framework/result.h"

namespace zel {
namespace {

// Answers the result type's zero when the function cannot be bound, for lack of memory too: destructors come here.
template <class Function, class... Arguments>
auto CallBound(const char* name, Arguments... arguments) noexcept {
    using Result = std::invoke_result_t<Function, Arguments...>;
    try {
        const auto function = CModuleCache::GetProc<Function>("OleAut32.dll", name);
        // For SysFreeString, Result is void, and Result() is then a valid expression that does
        // nothing.
        return function != nullptr ? function(arguments...) : Result();
    } catch (const std::exception&) {
        return Result();
    }
}

BSTR CopyBytes(BSTR text) noexcept {
    return text != nullptr ? SysAllocStringByteLenDyn(reinterpret_cast<LPCSTR>(text), SysStringByteLenDyn(text))
                           : nullptr;
}

// Only for an allocation that was really asked for: a null source must be handled before this
// call.
BSTR OrThrow(BSTR allocated) {
    if (allocated == nullptr) {
        throw std::bad_alloc();
    }
    return allocated;
}

}  // namespace

BSTR SysAllocStringDyn(const OLECHAR* text) noexcept {
    return CallBound<decltype(&SysAllocString)>("SysAllocString", text);
}

BSTR SysAllocStringLenDyn(const OLECHAR* text, UINT length) noexcept {
    return CallBound<decltype(&SysAllocStringLen)>("SysAllocStringLen", text, length);
}

BSTR SysAllocStringByteLenDyn(LPCSTR bytes, UINT count) noexcept {
    return CallBound<decltype(&SysAllocStringByteLen)>("SysAllocStringByteLen", bytes, count);
}

void SysFreeStringDyn(BSTR text) noexcept {
    CallBound<decltype(&SysFreeString)>("SysFreeString", text);
}

UINT SysStringLenDyn(BSTR text) noexcept {
    return CallBound<decltype(&SysStringLen)>("SysStringLen", text);
}

UINT SysStringByteLenDyn(BSTR text) noexcept {
    return CallBound<decltype(&SysStringByteLen)>("SysStringByteLen", text);
}

ZelComBSTR::ZelComBSTR(const wchar_t* text) : m_str(text != nullptr ? OrThrow(SysAllocStringDyn(text)) : nullptr) {}

ZelComBSTR::ZelComBSTR(std::wstring_view text) {
    if (!text.empty()) {
        // Without a zero, find gives npos and the size wins. Five characters with a zero at index
        // 2 give a length of 2; a zero at index 0 gives an allocated empty string, not null.
        const size_t length = std::min(text.find(L'\0'), text.size());
        m_str = OrThrow(SysAllocStringLenDyn(text.data(), static_cast<UINT>(length)));
    }
}

ZelComBSTR& ZelComBSTR::operator=(const ZelComBSTR& other) {
    // Clear would otherwise free the very string that is to be copied.
    if (this != &other) {
        Clear();
        *this = CopyOf(other.m_str);
    }
    return *this;
}

ZelComBSTR& ZelComBSTR::operator=(ZelComBSTR&& other) noexcept {
    // Detaching before clearing makes a move onto itself harmless: the string is taken out and put
    // back.
    BSTR taken = other.Detach();
    Clear();
    m_str = taken;
    return *this;
}

ZelComBSTR& ZelComBSTR::operator=(const wchar_t* text) {
    if (text != m_str) {
        // The new text may lie inside the old one, which therefore lives until it has been copied.
        const ZelComBSTR old = std::move(*this);
        // The holder is null since the move, so a plain store leaks nothing.
        m_str = ZelComBSTR(text).Detach();
    }
    return *this;
}

ZelComBSTR& ZelComBSTR::operator=(std::wstring_view text) {
    if (text.data() != m_str) {
        const ZelComBSTR old = std::move(*this);
        m_str = ZelComBSTR(text).Detach();
    }
    return *this;
}

ZelComBSTR ZelComBSTR::CopyOf(BSTR text) {
    ZelComBSTR copy;
    copy.m_str = text != nullptr ? OrThrow(CopyBytes(text)) : nullptr;
    return copy;
}

BSTR ZelComBSTR::Copy() const noexcept {
    return CopyBytes(m_str);
}

HRESULT ZelComBSTR::CopyTo(BSTR* out) const noexcept {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = Copy();
    // A null copy is a failure only when there was something to copy.
    return *out == nullptr && m_str != nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT ZelComBSTR::Append(const wchar_t* text) noexcept {
    return Append(TextOf(text));
}

HRESULT ZelComBSTR::Append(std::wstring_view text) noexcept {
    if (text.size() > INT_MAX) {
        return E_INVALIDARG;
    }
    return text.empty() ? S_OK : Append(text.data(), static_cast<int>(text.size()));
}

HRESULT ZelComBSTR::Append(const wchar_t* text, int count) noexcept {
    // Appending zero characters to a null holder goes on, and turns null into an allocated empty
    // string.
    if (text == nullptr || (m_str != nullptr && count == 0)) {
        return S_OK;
    }
    if (count < 0) {
        return E_INVALIDARG;
    }
    const std::wstring_view old = View();
    // A null source reserves the characters and sets the length without copying text: "ab" and a
    // count of 2 reserve 4.
    BSTR joined = SysAllocStringLenDyn(nullptr, static_cast<UINT>(old.size()) + static_cast<UINT>(count));
    if (joined == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::copy_n(text, count, std::ranges::copy(old, joined).out);
    // Only now may the old string go, because the view and perhaps the text itself point into it.
    Clear();
    m_str = joined;
    return S_OK;
}

void ZelComBSTR::Clear() noexcept {
    if (m_str != nullptr) {
        // Detach nulls the member before the string is freed, so no dangling pointer stays behind.
        SysFreeStringDyn(Detach());
    }
}

BSTR* ZelComBSTR::Put() noexcept {
    // The callee overwrites the pointer without freeing it, so an old string would leak.
    Clear();
    return &m_str;
}

}  // namespace zel
