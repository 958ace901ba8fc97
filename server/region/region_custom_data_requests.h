#pragma once

#include "server/region/region_access.h"

namespace zeltv {

// A region's custom-data methods. They take the region's lock only, so feeding data never waits for a frame.
class CRegionCustomDataRequests : public IZelTitleServerRegionCustomData2 {
public:
    CRegionCustomDataRequests(const CRegionAccess& access, const CCustomDataTypes& types)
        : m_Access(access), m_Types(types) {}

    STDMETHODIMP GetCustomDataTypesCount(LONG* pTypesCount) override;
    STDMETHODIMP GetCustomDataTypeName(LONG TypeIndex, BSTR* pName) override;
    STDMETHODIMP GetCustomDataLngsCount(LONG TypeIndex, LONG* pLngsCount) override;
    STDMETHODIMP GetCustomDataLngName(LONG TypeIndex, LONG LngIndex, BSTR* pName) override;
    STDMETHODIMP AddCustomDataBSTR(LONG TypeIndex, LONG LngIndex, LONGLONG ShotNumber, BSTR Data) override;
    STDMETHODIMP AddCustomDataBuff(LONG TypeIndex, LONG LngIndex, LONGLONG ShotNumber, BYTE* Data, ULONG cb) override;

private:
    CRegionAccess m_Access;
    const CCustomDataTypes& m_Types;
};

}  // namespace zeltv
