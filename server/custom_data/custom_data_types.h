#pragma once

#include <deque>
#include <vector>

#include "framework/com_bstr.h"
#include "framework/com_ptr.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

struct CCustomDataTypeInfo {
    // With this flag, a type without a scanner delivers only the data of the frame's custom-data source.
    static constexpr ULONG kSourceOnly = 1;

    LONG LanguageCount() const { return static_cast<LONG>(m_Languages.size()); }

    zel::ZelComBSTR m_bstrTypeName;
    std::vector<zel::ZelComBSTR> m_Languages;
    ULONG m_nTypeParam = 0;  // The board's own value, handed back with every call.
    ULONG m_nTypeFlags = 0;
    zel::ZelComPtr<IZelTitleRenderCustomDataHelper2> m_pHelper;  // Without one, the frame's sink takes the data.
    zel::ZelComPtr<IZelTitleCustomDataScaner> m_pScaner;
};

// The kinds of custom data that a target carries, and their languages. It is guarded by the target's lock. Types and
// languages are added only while no region exists, so a connected region may read them without it.
class CCustomDataTypes {
public:
    LONG Count() const { return static_cast<LONG>(m_CustomDataTypes.size()); }
    // Both answer null when there is no such type.
    const CCustomDataTypeInfo* At(LONG index) const;
    CCustomDataTypeInfo* Find(BSTR name);

    HRESULT AddCustomDataType(BSTR name, ULONG param, ULONG flags);
    void Clear() { m_CustomDataTypes.clear(); }

private:
    std::deque<CCustomDataTypeInfo> m_CustomDataTypes;
};

// The answers about a type that was looked up, by index or by name, and may not have been found.
HRESULT AnswerTypeName(const CCustomDataTypeInfo* type, BSTR* pName);
HRESULT AnswerLngsCount(const CCustomDataTypeInfo* type, LONG* pLngsCount);
HRESULT AnswerLngName(const CCustomDataTypeInfo* type, LONG language, BSTR* pName);

}  // namespace zeltv
