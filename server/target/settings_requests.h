#pragma once

#include <atomic>
#include <mutex>

#include "framework/com_bstr.h"
#include "server/composition/compositor.h"
#include "server/target/target_format.h"

namespace zeltv {

// The target's name, accepted pixel types, device frame and numbered properties. The name, and the properties that the
// plan depends on, change under the target's lock; the rest are single values that need none.
class CSettingsRequests : public IZelTitleServerTargetName,
                          public IZelTitleServerVideoFormats,
                          public IZelTitleServerSurfaceBackground,
                          public IZelTitleServerMiscProperties {
public:
    CSettingsRequests(std::recursive_mutex& lock, CTargetProperties& properties, const CTargetFormat& format,
                      CCompositor& compositor)
        : m_Lock(lock), m_Properties(properties), m_Format(format), m_Compositor(compositor) {}

    STDMETHODIMP GetTargetName(BSTR* pName) override;
    STDMETHODIMP SetTargetName(BSTR Name) override;

    STDMETHODIMP GetTargetVideoFormatsMask(ULONG* pMask) override;
    STDMETHODIMP SetTargetVideoFormatsMask(ULONG Mask) override;

    STDMETHODIMP GetHardFrameParams(LONG* pDX, LONG* pDY, LONG* pAspectX, LONG* pAspectY,
                                    CTitleShotDataType* pDataType) override;

    STDMETHODIMP SetProperty(ZelServerTargetProperty PropertyIndex, LONG Val) override;
    STDMETHODIMP GetProperty(ZelServerTargetProperty PropertyIndex, LONG* pVal) override;

private:
    std::recursive_mutex& m_Lock;
    CTargetProperties& m_Properties;
    const CTargetFormat& m_Format;
    CCompositor& m_Compositor;
    zel::ZelComBSTR m_bstrName{L"Unknamed"};
    // Kept for the clients, which refuse other types. The target itself shows whatever it can.
    std::atomic<ULONG> m_nVideoFormatsMask = TitleShotDataType_BGRA_m | TitleShotDataType_UYVY_m |
                                             TitleShotDataType_YUY2_m | TitleShotDataType_UYVY_HD_m |
                                             TitleShotDataType_YUY2_HD_m | TitleShotDataType_BGRA_Flipped_m;
};

}  // namespace zeltv
