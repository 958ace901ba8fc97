#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

#include "interfaces/title_interfaces.h"

// An interface method as a list of parameters that can be filled without knowing what the method is for.
namespace zeltest {

enum class ParameterKind {
    kNumber,
    kLongNumber,
    kReal,
    kText,
    kObject,
    kPlacement,
    kShotInfo,
    kShotInfoEx,
    kClass,
    kRecord,  // Any other pointer.
    kTextOut,
    kObjectOut,
    kCallbackListOut,
};

struct Parameter {
    ParameterKind kind;
    size_t pointeeBytes;
    bool isSigned;
};

// Each argument in the low bits of a word.
using Words = std::array<uint64_t, 6>;

struct Method {
    static constexpr size_t kNone = SIZE_MAX;

    const char* name;
    IID iid;
    std::vector<Parameter> parameters;
    HRESULT (*call)(void* object, const Words& words);
    size_t array = kNone;  // The parameter that points to as many elements as the count says.
    size_t count = kNone;
    size_t timeout = kNone;
    size_t stride = kNone;

    Method Array(size_t arrayAt, size_t countAt) && {
        array = arrayAt;
        count = countAt;
        return std::move(*this);
    }
    Method Timeout(size_t at) && {
        timeout = at;
        return std::move(*this);
    }
    Method Stride(size_t at) && {
        stride = at;
        return std::move(*this);
    }
};

template <class Type>
constexpr Parameter ParameterOf() {
    using enum ParameterKind;
    constexpr std::pair<bool, ParameterKind> kinds[] = {
        {std::is_same_v<Type, double>, kReal},
        {std::is_same_v<Type, LONGLONG>, kLongNumber},
        {!std::is_pointer_v<Type>, kNumber},
        {std::is_same_v<Type, BSTR>, kText},
        {std::is_same_v<Type, IUnknown*>, kObject},
        {std::is_same_v<Type, CRegionInfo*>, kPlacement},
        {std::is_same_v<Type, CTitleShotInfo*>, kShotInfo},
        {std::is_same_v<Type, CTitleShotInfoEx*>, kShotInfoEx},
        {std::is_same_v<Type, GUID*>, kClass},
        {std::is_same_v<Type, BSTR*>, kTextOut},
        {std::is_same_v<Type, IUnknown**>, kObjectOut},
        {std::is_same_v<Type, RegionCallbackListEntry**>, kCallbackListOut},
    };
    for (const auto& [matches, kind] : kinds) {
        if (matches) {
            return {kind, sizeof(std::remove_pointer_t<Type>), std::is_signed_v<Type>};
        }
    }
    return {kRecord, sizeof(std::remove_pointer_t<Type>), std::is_signed_v<Type>};
}

template <class Type>
Type FromWord(uint64_t word) {
    if constexpr (sizeof(Type) == sizeof word) {
        return std::bit_cast<Type>(word);
    } else {
        return static_cast<Type>(word);
    }
}

template <auto Member>
struct MethodOf;

template <class Interface, class... Types, HRESULT (STDMETHODCALLTYPE Interface::*Member)(Types...)>
struct MethodOf<Member> {
    static Method Describe(const char* name) { return {name, __uuidof(Interface), {ParameterOf<Types>()...}, Call}; }

    static HRESULT Call(void* object, const Words& words) {
        return [&]<size_t... At>(std::index_sequence<At...>) {
            return (static_cast<Interface*>(object)->*Member)(FromWord<Types>(words[At])...);
        }(std::index_sequence_for<Types...>());
    }
};

template <auto Member>
Method Of() {
    return MethodOf<Member>::Describe(std::source_location::current().function_name());
}

// Every method of the client's objects and of the server region, and those of the server target that a client reaches.
std::vector<Method> MethodsThatClientsReach();

}  // namespace zeltest
