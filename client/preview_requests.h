#pragma once

#include "client/forwarder.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// Monitoring, which is the same on a target and on a region. It keeps no state.
class CPreviewRequests : public virtual CForwarder, public IZelTitlePreview {
public:
    STDMETHODIMP GetPreviewShot(LONG dx, LONG dy, CTitleShotDataType type, LONG cb, BYTE* buffer) override {
        return buffer == nullptr ? E_POINTER : Forward(&Preview::GetPreviewShot, dx, dy, type, cb, buffer);
    }
    STDMETHODIMP GetSoundLevels(LONG maxCount, LONG* count, LONG* channels, LONG* shot, double* levels) override {
        return zel::AnyNull(count, channels, levels)
                   ? E_POINTER
                   : Forward(&Preview::GetSoundLevels, maxCount, count, channels, shot, levels);
    }

private:
    using Preview = IZelTitleServerPreview;
};

}  // namespace zeltv
