// What the proxy and the stub of a CHECKED_WHEN_CROSSING method check before a call crosses or reaches the object. A
// caller in the object's own process calls it directly and is trusted as before.
//
// The proxy refuses without a round trip; the proxies of derived interfaces are ours too. The stub refuses what a proxy
// that is not ours sends on the identifier of the interface that declares the method. The interface compiler gives our
// stub to that interface alone, so such a call sent on a derived interface's identifier reaches the object unchecked.

#include "interfaces/title_interfaces.h"

namespace {

// Only the cb bytes that the caller counts cross, so a picture that counts none has left behind the rows that its
// height and stride describe. A null picture goes on, for the object to answer E_POINTER.
HRESULT CheckCrossingPicture(const BYTE* picture, ULONG cb) {
    return picture == nullptr || cb != 0 ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT CALLBACK IZelTitleRegionEx2_AddShot_Proxy(IZelTitleRegionEx2* This, CTitleShotDataType SrcDataType,
                                                  BYTE* pSrcData, ULONG cb, LONG SrcStride, CTitleShotInfoEx* pInfo,
                                                  LONG Flags) {
    const HRESULT checked = CheckCrossingPicture(pSrcData, cb);
    return checked != S_OK
               ? checked
               : IZelTitleRegionEx2_RemoteAddShot_Proxy(This, SrcDataType, pSrcData, cb, SrcStride, pInfo, Flags);
}

HRESULT __RPC_STUB IZelTitleRegionEx2_AddShot_Stub(IZelTitleRegionEx2* This, CTitleShotDataType SrcDataType,
                                                   BYTE* pSrcData, ULONG cb, LONG SrcStride, CTitleShotInfoEx* pInfo,
                                                   LONG Flags) {
    const HRESULT checked = CheckCrossingPicture(pSrcData, cb);
    return checked != S_OK ? checked : This->AddShot(SrcDataType, pSrcData, cb, SrcStride, pInfo, Flags);
}
