/*
 * Passes a client target's requests about named regions on to the server target. The methods hold
 * no logic beyond null checks on some of the answer pointers: the name and the other arguments go
 * through Forward as they came, and its result goes back to the caller. The class of the member
 * pointer given to Forward tells which server interface is meant, Names for most requests and its
 * numbered successors for a few.
 */
#pragma once

#include "client/forwarder.h"
#include "interfaces/title_interfaces.h"

namespace zeltv {

// The client target's requests that address regions by name. It keeps no state.
class CNameRequests : public virtual CForwarder, public IZelTitleNamedRegions5 {
public:
    STDMETHODIMP GetNamedRegionCount(LONG* count) override {
        return count == nullptr ? E_POINTER : Forward(&Names::GetNamedRegionCount, count);
    }
    // Both pointers are needed even when maxCount is 0. GetNamedRegionCount is the way to ask for
    // the number alone.
    STDMETHODIMP GetNamedRegionsList(LONG maxCount, BSTR* names, LONG* count) override {
        return zel::AnyNull(names, count) ? E_POINTER : Forward(&Names::GetNamedRegionsList, maxCount, names, count);
    }
    // Only the buffer is checked here. The size, the type and cb are passed on without being
    // compared with each other.
    STDMETHODIMP GetPreviewRegionShot(BSTR name, LONG dx, LONG dy, CTitleShotDataType type, LONG cb,
                                      BYTE* buffer) override {
        return buffer == nullptr ? E_POINTER : Forward(&Names::GetPreviewRegionShot, name, dx, dy, type, cb, buffer);
    }
    // All four answers are required: a caller who wants only the levels must still pass count,
    // channels and shot.
    STDMETHODIMP GetSoundRegionLevels(BSTR name, LONG maxCount, LONG* count, LONG* channels, LONG* shot,
                                      double* levels) override {
        return zel::AnyNull(count, channels, shot, levels)
                   ? E_POINTER
                   : Forward(&Names::GetSoundRegionLevels, name, maxCount, count, channels, shot, levels);
    }
    STDMETHODIMP GetRegionStats(BSTR name, CNamedRegionStats* stats) override {
        return stats == nullptr ? E_POINTER : Forward(&Names::GetRegionStats, name, stats);
    }
    // The last three arguments are all LONG, so the compiler would not notice if two of them
    // changed places. The same goes for the five numbers of SetLayout.
    STDMETHODIMP AnimateRegionAlfa(BSTR name, LONG alfa, LONG fromShot, LONG toShot) override {
        return Forward(&Names::AnimateRegionAlfa, name, alfa, fromShot, toShot);
    }
    STDMETHODIMP AnimateRegionVolume(BSTR name, double volume, LONG fromShot, LONG toShot) override {
        return Forward(&Names::AnimateRegionVolume, name, volume, fromShot, toShot);
    }
    STDMETHODIMP SetAlfa(BSTR name, LONG alfa) override { return Forward(&Names::SetAlfa, name, alfa); }
    STDMETHODIMP SetMute(BSTR name, LONG mute) override { return Forward(&Names::SetMute, name, mute); }
    STDMETHODIMP SetVolume(BSTR name, double volume) override { return Forward(&Names::SetVolume, name, volume); }
    STDMETHODIMP SetLayout(BSTR name, LONG x0, LONG y0, LONG x1, LONG y1, LONG z) override {
        return Forward(&Names::SetLayout, name, x0, y0, x1, y1, z);
    }
    // Nothing comes back through a pointer from this request or the other setters, so there is
    // nothing to check before forwarding.
    STDMETHODIMP DeleteNamedContext(BSTR name, signed char exact) override {
        return Forward(&Names::DeleteNamedContext, name, exact);
    }
    STDMETHODIMP KeepPictureAlive(BSTR name, signed char keepAlive, LONG atShot) override {
        return Forward(&Names::KeepPictureAlive, name, keepAlive, atShot);
    }
    STDMETHODIMP KeepPictureAlive3(BSTR name, IUnknown* holder) override {
        return Forward(&Names::KeepPictureAlive3, name, holder);
    }

    // This and the two secondary-volume methods ask IZelTitleServerNamedRegions2, not Names, so
    // the alias must not be put in its place.
    STDMETHODIMP GetSignalState(BSTR name, BSTR* source, CZelTitleRegionSignalQuality* quality,
                                ULONGLONG* delay) override {
        return Forward(&IZelTitleServerNamedRegions2::GetSignalState, name, source, quality, delay);
    }
    STDMETHODIMP SetSecondaryVolume(BSTR name, double volume) override {
        return Forward(&IZelTitleServerNamedRegions2::SetSecondaryVolume, name, volume);
    }
    STDMETHODIMP GetSecondaryVolume(BSTR name, double* volume) override {
        return Forward(&IZelTitleServerNamedRegions2::GetSecondaryVolume, name, volume);
    }
    // The only request here that goes to IZelTitleServerNamedRegions3.
    STDMETHODIMP GetExternalCaptureObjectName(BSTR name, BSTR* objectName) override {
        return Forward(&IZelTitleServerNamedRegions3::GetExternalCaptureObjectName, name, objectName);
    }

    // These two are on no interface: the target's regions keep their callback objects up to date with them.
    HRESULT GetRegionCallbacksVersion(BSTR name, LONG* version) const {
        // Const, unlike the interface methods, so code that holds the target as const can call it
        // too.
        return Forward(&Names::GetRegionCallbacksVersion, name, version);
    }
    HRESULT GetRegionCallbacksList(BSTR name, RegionCallbackListEntry** list, LONG* count) const {
        return Forward(&Names::GetRegionCallbacksList, name, list, count);
    }

private:
    using Names = IZelTitleServerNamedRegions;
};

}  // namespace zeltv
