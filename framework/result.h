#pragma once

#include <windows.h>

// Leaves the function with any result but S_OK. Most steps of the library count S_FALSE as a refusal.
#define ZEL_RETURN_IF_NOT_OK(expression)                                 \
    do {                                                                 \
        if (const HRESULT zelResult = (expression); zelResult != S_OK) { \
            return zelResult;                                            \
        }                                                                \
    } while (false)

#define ZEL_RETURN_IF_FAILED(expression)                                 \
    do {                                                                 \
        if (const HRESULT zelResult = (expression); FAILED(zelResult)) { \
            return zelResult;                                            \
        }                                                                \
    } while (false)

namespace zel {

constexpr HRESULT HResultFromWin32(long code) {
    return code <= 0 ? code : static_cast<HRESULT>((static_cast<ULONG>(code) & 0xFFFFU) | 0x80070000U);
}

inline constexpr HRESULT kFileNotFound = HResultFromWin32(ERROR_FILE_NOT_FOUND);
inline constexpr HRESULT kNotFound = HResultFromWin32(ERROR_NOT_FOUND);

// The exception barrier of an interface method. The library throws only when it runs out of memory.
template <class Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Hands a value to a caller that may have passed no place for it.
template <class Out, class Value>
HRESULT Answer(Out* out, const Value& value) {
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = static_cast<Out>(value);
    return S_OK;
}

template <class... Pointers>
constexpr bool AnyNull(const Pointers*... pointers) {
    return ((pointers == nullptr) || ...);
}

}  // namespace zel
