// What the proxy and the stub do for the IN_PROCESS_ONLY methods. The proxy refuses without a round trip, and the stub
// never reaches the object. The methods either build a target, which is for its board alone, or hand out an address
// that would mean nothing elsewhere and that a stub would free.

#include "interfaces/title_interfaces.h"

HRESULT CALLBACK IZelTitleRegion_GetShotBuff_Proxy(IZelTitleRegion*, ULONG, ULONG, BYTE**, ULONG*, LONG) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleRegion_GetShotBuff_Stub(IZelTitleRegion*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleSemiHardRegionsHelper_GetRegionShot_Proxy(IZelTitleSemiHardRegionsHelper*, BSTR, LONGLONG,
                                                                    BYTE, BYTE**, BYTE**, LONG*) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleSemiHardRegionsHelper_GetRegionShot_Stub(IZelTitleSemiHardRegionsHelper*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleSemiHardRegionsHelper2_GetRegionShot_Proxy(IZelTitleSemiHardRegionsHelper2*, BSTR, LONGLONG,
                                                                     BYTE, BYTE**, BYTE**, LONG*, CTitleShotDataType*) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleSemiHardRegionsHelper2_GetRegionShot_Stub(IZelTitleSemiHardRegionsHelper2*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleServerSoundTargetLng_AddLng_Proxy(IZelTitleServerSoundTargetLng*, BSTR) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleServerSoundTargetLng_AddLng_Stub(IZelTitleServerSoundTargetLng*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleServerCustomDataTargetLng2_AddCustomDataType_Proxy(IZelTitleServerCustomDataTargetLng2*, BSTR,
                                                                             ULONG, ULONG) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleServerCustomDataTargetLng2_AddCustomDataType_Stub(IZelTitleServerCustomDataTargetLng2*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleServerCustomDataTargetLng2_AddCustomDataLng_Proxy(IZelTitleServerCustomDataTargetLng2*, BSTR,
                                                                            BSTR) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleServerCustomDataTargetLng2_AddCustomDataLng_Stub(IZelTitleServerCustomDataTargetLng2*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleServerCustomDataTargetLng2_SetCustomDataHelper_Proxy(IZelTitleServerCustomDataTargetLng2*,
                                                                               BSTR, IUnknown*) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleServerCustomDataTargetLng2_SetCustomDataHelper_Stub(IZelTitleServerCustomDataTargetLng2*) {
    return E_NOTIMPL;
}

HRESULT CALLBACK IZelTitleServerCustomDataTargetLng2_SetCustomDataScaner_Proxy(IZelTitleServerCustomDataTargetLng2*,
                                                                               BSTR, IUnknown*) {
    return E_NOTIMPL;
}

HRESULT __RPC_STUB IZelTitleServerCustomDataTargetLng2_SetCustomDataScaner_Stub(IZelTitleServerCustomDataTargetLng2*) {
    return E_NOTIMPL;
}
