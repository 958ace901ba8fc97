/*
 * Declares the COM object that joins all of a region's interfaces. The sound and custom data
 * methods come from two base classes, and the rest are declared here and work through m_Access on
 * the same region. The constructor attaches the object to its region and FinalRelease detaches it,
 * so the other calls belong between the two. Names are settled with the shared registry, and the
 * owner is told when a binding changes.
 */
#pragma once

#include "framework/com_object.h"
#include "interfaces/title_classes.h"
#include "server/names/name_registry.h"
#include "server/region/region_custom_data_requests.h"
#include "server/region/region_sound_requests.h"

namespace zeltv {

// The COM object through which a client reaches its region in the board's process. It keeps no state and needs no lock
// of its own. Once the region is disconnected, all but the two property methods are refused.
class CZelTitleServerRegion : public zel::ZelComObjectRoot<CZelTitleServerRegion, &CLINFO_ZelTitleServerRegion>,
                              public IZelTitleServerRegion,
                              public IZelTitleServerRegion2,
                              public CRegionSoundRequests,
                              public CRegionCustomDataRequests,
                              public IZelTitleServerRegionName,
                              public IZelTitleServerRegionProperties,
                              public IZelTitleServerPreview,
                              public IZelTitleServerRegionWaitShot {
public:
    using Interfaces =
        zel::InterfaceList<IZelTitleServerRegion, IZelTitleServerRegion2, IZelTitleServerRegionSound,
                           IZelTitleServerRegionSoundLng, IZelTitleServerRegionCustomData2, IZelTitleServerRegionName,
                           IZelTitleServerRegionProperties, IZelTitleServerPreview, IZelTitleServerRegionWaitShot>;

    // The registry and the region list are kept by reference and must outlive the object. The
    // surroundings are read just to hand the bases their settings.
    CZelTitleServerRegion(const CRegionAccess& access, const RegionSurroundings& target, CNameRegistry& names,
                          CRegionList& regions);
    void FinalRelease();

    // On return prtflds holds the fields that were refused, not those that were applied.
    STDMETHODIMP SetParameters(CZelTitleRegionPlacementFlds flds, CZelTitleRegionPlacementFlds* prtflds,
                               CRegionInfo* pRegionInfo) override;
    STDMETHODIMP GetParameters(CRegionInfo* pRegionInfo) override;
    STDMETHODIMP SetActive(LONG Active, LONG Running, LONG AtShot) override;
    STDMETHODIMP GetActive(LONG* pActive, LONG* pRunning) override;
    // Shots numbered UntilShot or later are meant to stay: CShotQueue::Flush stops at the first of
    // them.
    STDMETHODIMP FlushShots(LONG UntilShot) override;
    STDMETHODIMP FlushAllShots() override;
    STDMETHODIMP KeepPictureAlive(signed char KeepAlive, LONG AtShot) override;
    STDMETHODIMP ResetRegion() override;
    STDMETHODIMP SetBackground(BSTR Name, LONG z, ULONG BackgroundRegionFlags) override;

    STDMETHODIMP SetSignalState(CZelTitleRegionSignalQuality SignalQuality, ULONG TimeoutInFrames) override;
    STDMETHODIMP GetSecondaryVolume(double* pVolume) override;

    STDMETHODIMP SetTitleRegionName(BSTR Name) override;
    // By COM convention the caller owns the returned string and frees it. An unnamed region yields
    // null.
    STDMETHODIMP GetTitleRegionName(BSTR* pName) override;

    STDMETHODIMP SetTitleRegionProperty(CZelTitleRegionProperty PropertyIndex, LONGLONG Val) override;
    STDMETHODIMP GetTitleRegionProperty(CZelTitleRegionProperty PropertyIndex, LONGLONG* pVal) override;

    STDMETHODIMP GetPreviewShot(LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb, BYTE* Buff) override;
    STDMETHODIMP GetSoundLevels(LONG MaxLevelsNmb, LONG* pRtLevelsNmb, LONG* pChannelsNmb, LONG* pLevelsShot,
                                double* pLevels) override;

    STDMETHODIMP SetNoWaitShot(signed char NoWait) override;

private:
    // Reads the name before it takes the target's lock, and tells the owner afterwards: both copy it.
    template <class Naming>
    HRESULT Rename(BSTR text, Naming naming);
    // Call it without the target's lock, after the step that changed the binding.
    void TellOwnerTheName();

    // The sound base has its own copy, but a private one, so this class needs another for its
    // methods.
    CRegionAccess m_Access;
    CNameRegistry& m_Names;
    CRegionList& m_Regions;
};

}  // namespace zeltv
