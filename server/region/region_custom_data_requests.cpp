#include "server/region/region_custom_data_requests.h"

namespace zeltv {

STDMETHODIMP CRegionCustomDataRequests::GetCustomDataTypesCount(LONG* pTypesCount) {
    return m_Access.UnderRegionLock([&](CRegion& /*region*/) { return zel::Answer(pTypesCount, m_Types.Count()); });
}

STDMETHODIMP CRegionCustomDataRequests::GetCustomDataTypeName(LONG TypeIndex, BSTR* pName) {
    return m_Access.UnderRegionLock([&](CRegion& /*region*/) { return AnswerTypeName(m_Types.At(TypeIndex), pName); });
}

STDMETHODIMP CRegionCustomDataRequests::GetCustomDataLngsCount(LONG TypeIndex, LONG* pLngsCount) {
    return m_Access.UnderRegionLock(
        [&](CRegion& /*region*/) { return AnswerLngsCount(m_Types.At(TypeIndex), pLngsCount); });
}

STDMETHODIMP CRegionCustomDataRequests::GetCustomDataLngName(LONG TypeIndex, LONG LngIndex, BSTR* pName) {
    return m_Access.UnderRegionLock(
        [&](CRegion& /*region*/) { return AnswerLngName(m_Types.At(TypeIndex), LngIndex, pName); });
}

STDMETHODIMP CRegionCustomDataRequests::AddCustomDataBSTR(LONG TypeIndex, LONG LngIndex, LONGLONG ShotNumber,
                                                          BSTR Data) {
    return AddCustomDataBuff(TypeIndex, LngIndex, ShotNumber, reinterpret_cast<BYTE*>(Data),
                             zel::SysStringByteLenDyn(Data));
}

STDMETHODIMP CRegionCustomDataRequests::AddCustomDataBuff(LONG TypeIndex, LONG LngIndex, LONGLONG ShotNumber,
                                                          BYTE* Data, ULONG cb) {
    if (!m_Access.Region().IsConnected()) {
        return E_ACCESSDENIED;
    }
    if (Data == nullptr && cb != 0) {
        return E_POINTER;
    }
    const HRESULT result = zel::Guarded([&] {
        // Copied before the lock is taken, since the frame needs that lock and the data may be of any size.
        CRegionCustomDataItem item = CRegionCustomDataItem::CopyOf(ShotNumber, Data, cb);
        return m_Access.UnderRegionLock([&](CRegion& region) {
            return region.WithCustomData(
                [&](CCustomDataQueues& queues) { return queues.Add(TypeIndex, LngIndex, std::move(item)); });
        });
    });
    // What the item replaced, and what the frames have passed over since the last item, go after the lock.
    m_Access.Region().FreeDroppedCustomData();
    return result;
}

}  // namespace zeltv
