/*
 * Implements two custom-data interfaces of a target over a lock, a type table and a region list
 * that belong to others. The methods either read the table, extend it or attach receivers to a
 * type.
 */
#pragma once

#include <mutex>

#include "server/custom_data/custom_data_types.h"
#include "server/region/region_list.h"

namespace zeltv {

// The target's methods that build and read its table of custom-data types. Each runs under the target's lock.
class CCustomDataRequests : public IZelTitleServerCustomDataTargetLng2, public IZelTitleServerCustomDataTargetScaners {
public:
    // Keeps references only, so all three arguments must outlive this object.
    CCustomDataRequests(std::recursive_mutex& lock, CCustomDataTypes& types, const CRegionList& regions)
        : m_Lock(lock), m_Types(types), m_Regions(regions) {}

    STDMETHODIMP GetCustomDataTypesCount(LONG* pTypesCount) override;
    STDMETHODIMP GetCustomDataTypeName(LONG TypeIndex, BSTR* pName) override;
    STDMETHODIMP AddCustomDataType(BSTR TypeName, ULONG TypeParam, ULONG TypeFlags) override;
    STDMETHODIMP GetCustomDataLngsCount(BSTR TypeName, LONG* pLngsCount) override;
    STDMETHODIMP GetCustomDataLngName(BSTR TypeName, LONG LngIndex, BSTR* pName) override;
    STDMETHODIMP AddCustomDataLng(BSTR TypeName, BSTR LngName) override;
    STDMETHODIMP SetCustomDataHelper(BSTR TypeName, IUnknown* pHelper) override;
    STDMETHODIMP SetCustomDataScaner(BSTR TypeName, IUnknown* pScaner) override;

    STDMETHODIMP GetCustomDataScaner(LONG TypeIndex, IUnknown** ppScaner) override;
    STDMETHODIMP GetCustomDataScanerByName(BSTR TypeName, IUnknown** ppScaner) override;

private:
    // Serves both setters; the member pointer says which field of the type receives the object.
    template <class Interface>
    HRESULT SetReceiver(BSTR typeName, zel::ZelComPtr<Interface> CCustomDataTypeInfo::* member, IUnknown* object);

    // Recursive, so a callback that runs on a thread already holding the lock can call these
    // methods without blocking itself.
    std::recursive_mutex& m_Lock;
    CCustomDataTypes& m_Types;
    // Consulted only to learn whether any region exists, which decides if types and languages may
    // still be added.
    const CRegionList& m_Regions;
};

}  // namespace zeltv
