/*
 * Looks up custom-data types and turns the outcome into results for the caller. A failed lookup is
 * a null pointer, which the answering functions report as E_INVALIDARG, but only after a null
 * output pointer has been reported as E_POINTER.
 */
#include "server/custom_data/custom_data_types.h"

#include <algorithm>

#include "framework/result.h"

namespace zeltv {

// The pointer stays valid while further types are appended, because a deque does not move its
// elements then. Clear ends its validity.
const CCustomDataTypeInfo* CCustomDataTypes::At(LONG index) const {
    return index >= 0 && index < Count() ? &m_CustomDataTypes[index] : nullptr;
}

CCustomDataTypeInfo* CCustomDataTypes::Find(BSTR name) {
    const auto found = std::ranges::find_if(m_CustomDataTypes, [&](const CCustomDataTypeInfo& type) {
        return zel::EqualWStr(type.m_bstrTypeName.Get(), name);
    });
    return found != m_CustomDataTypes.end() ? &*found : nullptr;
}

HRESULT CCustomDataTypes::AddCustomDataType(BSTR name, ULONG param, ULONG flags) {
    // Names must be unique, since Find returns the first match and a second type of that name
    // could not be reached by it.
    if (Find(name) != nullptr) {
        return E_INVALIDARG;
    }
    m_CustomDataTypes.push_back({zel::ZelComBSTR::CopyOf(name), {}, param, flags, {}, {}});
    return S_OK;
}

HRESULT AnswerTypeName(const CCustomDataTypeInfo* type, BSTR* pName) {
    if (pName == nullptr) {
        return E_POINTER;
    }
    return type != nullptr ? type->m_bstrTypeName.CopyTo(pName) : E_INVALIDARG;
}

HRESULT AnswerLngsCount(const CCustomDataTypeInfo* type, LONG* pLngsCount) {
    if (pLngsCount == nullptr) {
        return E_POINTER;
    }
    return type != nullptr ? zel::Answer(pLngsCount, type->LanguageCount()) : E_INVALIDARG;
}

HRESULT AnswerLngName(const CCustomDataTypeInfo* type, LONG language, BSTR* pName) {
    if (pName == nullptr) {
        return E_POINTER;
    }
    // The null test comes first because the range test reads the type. With two languages, 0 and 1
    // are accepted, while -1 and 2 are refused.
    const bool exists = type != nullptr && language >= 0 && language < type->LanguageCount();
    return exists ? type->m_Languages[language].CopyTo(pName) : E_INVALIDARG;
}

}  // namespace zeltv
