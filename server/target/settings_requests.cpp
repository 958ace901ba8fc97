/*
 * Reads and writes the target's settings: its name, the mask of pixel types, the device frame and
 * the numbered properties. Properties that affect the layout are stored under the target's lock
 * and the compositor is told at once; the other properties and the mask are set without that lock.
 */
#include "server/target/settings_requests.h"

#include "framework/locked.h"
#include "framework/pixel_types.h"

namespace zeltv {

STDMETHODIMP CSettingsRequests::GetTargetName(BSTR* pName) {
    return zel::Locked(m_Lock, [&] { return m_bstrName.CopyTo(pName); });
}

STDMETHODIMP CSettingsRequests::SetTargetName(BSTR Name) {
    return zel::Locked(m_Lock, [&] {
        m_bstrName.Clear();
        m_bstrName = zel::ZelComBSTR::CopyOf(Name);
        return S_OK;
    });
}

STDMETHODIMP CSettingsRequests::GetTargetVideoFormatsMask(ULONG* pMask) {
    return zel::Answer(pMask, m_nVideoFormatsMask.load());
}

STDMETHODIMP CSettingsRequests::SetTargetVideoFormatsMask(ULONG Mask) {
    m_nVideoFormatsMask = Mask;
    return S_OK;
}

STDMETHODIMP CSettingsRequests::GetHardFrameParams(LONG* pDX, LONG* pDY, LONG* pAspectX, LONG* pAspectY,
                                                   CTitleShotDataType* pDataType) {
    if (zel::AnyNull(pDX, pDY, pAspectX, pAspectY, pDataType)) {
        return E_POINTER;
    }
    const FrameGeometry geometry = m_Format.Geometry();
    ULONG aspectX = 16;
    ULONG aspectY = 9;
    // With the property on, the answer is 16:9 whatever the sizes. Otherwise the ratio comes from
    // the frame, although the width and height handed out are the device's.
    if (!m_Properties.IsOn(ZelServerTargetProperty_RealDevice_16_9)) {
        zel::GetFrameAspectRatio(geometry.frame.width, geometry.frame.height, &aspectX, &aspectY);
    }
    *pDX = geometry.device.width;
    *pDY = geometry.device.height;
    *pAspectX = static_cast<LONG>(aspectX);
    *pAspectY = static_cast<LONG>(aspectY);
    *pDataType = TitleShotDataType_UYVY;
    return S_OK;
}

STDMETHODIMP CSettingsRequests::SetProperty(ZelServerTargetProperty PropertyIndex, LONG Val) {
    if (!CTargetProperties::Exists(PropertyIndex)) {
        return E_NOTIMPL;
    }
    const bool isDeviceSide =
        PropertyIndex == ZelServerTargetProperty_RealDeviceDX || PropertyIndex == ZelServerTargetProperty_RealDeviceDY;
    // Both ends are allowed: 0 and kMaxFrameSide pass, -1 and kMaxFrameSide + 1 do not.
    if (isDeviceSide && (Val < 0 || Val > kMaxFrameSide)) {
        return E_INVALIDARG;
    }
    // Four properties go on to the locked path below: the two device sides and the two named here.
    // The rest are just stored.
    if (!isDeviceSide && PropertyIndex != ZelServerTargetProperty_RealDevice_16_9 &&
        PropertyIndex != ZelServerTargetProperty_NoShotExpansion) {
        m_Properties.Set(PropertyIndex, Val);
        return S_OK;
    }
    return zel::Locked(m_Lock, [&] {
        // The change and the notice share one hold of the lock, so that no frame call can start
        // between them and meet the new value with the old layout.
        m_Properties.Set(PropertyIndex, Val);
        m_Compositor.OnLayoutPropertyChanged();
        return S_OK;
    });
}

STDMETHODIMP CSettingsRequests::GetProperty(ZelServerTargetProperty PropertyIndex, LONG* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    switch (PropertyIndex) {
    // The device sides are answered from the format, not read back from the stored property.
    case ZelServerTargetProperty_RealDeviceDX:
        return zel::Answer(pVal, m_Format.DeviceSize().width);
    case ZelServerTargetProperty_RealDeviceDY:
        return zel::Answer(pVal, m_Format.DeviceSize().height);
    default:
        return CTargetProperties::Exists(PropertyIndex) ? zel::Answer(pVal, m_Properties.Get(PropertyIndex))
                                                        : E_NOTIMPL;
    }
}

}  // namespace zeltv
