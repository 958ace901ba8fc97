/*
 * Answers calls that read or extend the table of custom-data types. A reading call looks the type
 * up by index or name and passes the pointer, which may be null, to a function that turns it into
 * a result. Types and languages can be added only while there are no regions, but helpers and
 * scanners can be set at any time.
 */
#include "server/custom_data/custom_data_requests.h"

#include "framework/com_object.h"
#include "framework/locked.h"

namespace zeltv {
namespace {

// The output is cleared first. A type without a scanner answers S_OK with null, so the caller must
// test the pointer as well as the result.
HRESULT AnswerScanner(const CCustomDataTypeInfo* type, IUnknown** ppScaner) {
    ZEL_RETURN_IF_NOT_OK(zel::Answer(ppScaner, nullptr));
    if (type == nullptr) {
        return E_INVALIDARG;
    }
    return type->m_pScaner ? zel::HandOutUnknown(type->m_pScaner, ppScaner) : S_OK;
}

}  // namespace

// The member pointer selects which receiver of the type is set, so helper and scanner share the
// same checks.
template <class Interface>
HRESULT CCustomDataRequests::SetReceiver(BSTR typeName, zel::ZelComPtr<Interface> CCustomDataTypeInfo::* member,
                                         IUnknown* object) {
    // The conversion from IUnknown is done before the lock is taken. If it gives no receiver, the
    // call is refused, so a receiver can be replaced this way but not removed.
    const zel::ZelComPtr<Interface> receiver(object);
    return zel::Locked(m_Lock, [&] {
        CCustomDataTypeInfo* type = m_Types.Find(typeName);
        if (!receiver || type == nullptr) {
            return E_INVALIDARG;
        }
        type->*member = receiver;
        return S_OK;
    });
}

STDMETHODIMP CCustomDataRequests::GetCustomDataTypesCount(LONG* pTypesCount) {
    return zel::Locked(m_Lock, [&] { return zel::Answer(pTypesCount, m_Types.Count()); });
}

STDMETHODIMP CCustomDataRequests::GetCustomDataTypeName(LONG TypeIndex, BSTR* pName) {
    return zel::Locked(m_Lock, [&] { return AnswerTypeName(m_Types.At(TypeIndex), pName); });
}

STDMETHODIMP CCustomDataRequests::AddCustomDataType(BSTR TypeName, ULONG TypeParam, ULONG TypeFlags) {
    return zel::Locked(m_Lock, [&] {
        // A region's queues are sized from this table when they are connected. A type added later
        // would have no queue there, and its data would be refused.
        return m_Regions.IsEmpty() ? m_Types.AddCustomDataType(TypeName, TypeParam, TypeFlags) : E_ACCESSDENIED;
    });
}

STDMETHODIMP CCustomDataRequests::GetCustomDataLngsCount(BSTR TypeName, LONG* pLngsCount) {
    return zel::Locked(m_Lock, [&] { return AnswerLngsCount(m_Types.Find(TypeName), pLngsCount); });
}

STDMETHODIMP CCustomDataRequests::GetCustomDataLngName(BSTR TypeName, LONG LngIndex, BSTR* pName) {
    return zel::Locked(m_Lock, [&] { return AnswerLngName(m_Types.Find(TypeName), LngIndex, pName); });
}

STDMETHODIMP CCustomDataRequests::AddCustomDataLng(BSTR TypeName, BSTR LngName) {
    return zel::Locked(m_Lock, [&] {
        // This is tested before the name, so while a region exists even an unknown type answers
        // E_ACCESSDENIED.
        if (!m_Regions.IsEmpty()) {
            return E_ACCESSDENIED;
        }
        CCustomDataTypeInfo* type = m_Types.Find(TypeName);
        if (type == nullptr) {
            return E_INVALIDARG;
        }
        // A language's index is its place in the order of adding, and that index is what the
        // receivers get.
        type->m_Languages.push_back(zel::ZelComBSTR::CopyOf(LngName));
        return S_OK;
    });
}

STDMETHODIMP CCustomDataRequests::SetCustomDataHelper(BSTR TypeName, IUnknown* pHelper) {
    return SetReceiver(TypeName, &CCustomDataTypeInfo::m_pHelper, pHelper);
}

// Once set, the scanner gets the regions' data for this type first, and the sink receives only
// what the scanner gives back.
STDMETHODIMP CCustomDataRequests::SetCustomDataScaner(BSTR TypeName, IUnknown* pScaner) {
    return SetReceiver(TypeName, &CCustomDataTypeInfo::m_pScaner, pScaner);
}

STDMETHODIMP CCustomDataRequests::GetCustomDataScaner(LONG TypeIndex, IUnknown** ppScaner) {
    return zel::Locked(m_Lock, [&] { return AnswerScanner(m_Types.At(TypeIndex), ppScaner); });
}

STDMETHODIMP CCustomDataRequests::GetCustomDataScanerByName(BSTR TypeName, IUnknown** ppScaner) {
    return zel::Locked(m_Lock, [&] { return AnswerScanner(m_Types.Find(TypeName), ppScaner); });
}

}  // namespace zeltv
