#pragma once

#include <atomic>

#include "client/preview_requests.h"
#include "client/region/callback_objects.h"
#include "client/region/client_custom_data.h"
#include "client/region/client_sound.h"
#include "client/region/region_info_reader.h"
#include "client/region/shot_formats.h"
#include "client/region/shot_painter.h"
#include "client/region/shot_writer.h"
#include "client/target/connection.h"
#include "framework/com_object.h"
#include "interfaces/title_classes.h"

namespace zeltv {

// What a region needs of the client target that creates it. All of it lives as long as that target.
struct RegionTarget {
    IUnknown* identity;
    const ClientConnection& connection;
    const CNameRequests& names;
    IZelTitleTargetVideoFormats& formats;
};

// An application's half of one region: it writes the shots into shared memory, runs the callback objects of its name,
// and forwards everything else to the server region. It owns the queue, a resource holder and a reference to its
// target. Its lock guards the callbacks alone and is never held for a call to the server region; shots are to come
// from one thread at a time.
class CZelTitleRegion : public zel::ZelComObjectRoot<CZelTitleRegion, &CLINFO_ZelTitleRegion>,
                        public IZelTitleRegionEx3,
                        public CClientSound,
                        public CClientCustomData,
                        public IZelTitleRegionName,
                        public IZelTitleRegionProperties,
                        public CPreviewRequests,
                        public IZelTitleRegionWaitShot,
                        public IZelTitleRegionBackground {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegion, IZelTitleRegionEx, IZelTitleRegionEx2, IZelTitleRegionEx3,
                                          IZelTitleRegionSound, IZelTitleRegionSoundLng, IZelTitleRegionSoundLngM,
                                          IZelTitleRegionCustomData2, IZelTitleRegionName, IZelTitleRegionProperties,
                                          IZelTitlePreview, IZelTitleRegionWaitShot, IZelTitleRegionBackground>;

    HRESULT FinalConstruct() { return m_Painter.Create(); }
    // Called once, right after creation. After a failure, releasing the region undoes what was done.
    HRESULT InitClientRegion(LONGLONG fifoSize, LONGLONG minFifoSize, LONGLONG* realFifoSize,
                             IZelTitleServerSurface& surface, const RegionTarget& target);
    void FinalRelease();

    STDMETHODIMP GetShotBuff(ULONG cb, ULONG minCb, BYTE** address, ULONG* granted, LONG timeout) override;
    STDMETHODIMP ConfirmShotSize(ULONG skipCb, ULONG cb, CTitleShotInfo* info) override;
    STDMETHODIMP ConfirmShotSizeEx(ULONG skipCb, ULONG cb, CTitleShotInfoEx* info) override;
    STDMETHODIMP CheckIfShotSpaceAvailable(CTitleShotDataType type, signed char* available) override;
    STDMETHODIMP AddShot(CTitleShotDataType sourceType, BYTE* data, ULONG cb, LONG stride, CTitleShotInfoEx* info,
                         LONG flags) override;

    STDMETHODIMP GetParameters(CRegionInfo* info) override;
    STDMETHODIMP SetParameters(CZelTitleRegionPlacementFlds fields, CZelTitleRegionPlacementFlds* refused,
                               CRegionInfo* info) override {
        return zel::AnyNull(refused, info) ? E_POINTER : Forward(&Region::SetParameters, fields, refused, info);
    }
    STDMETHODIMP SetActive(LONG active, LONG running, LONG atShot) override {
        return Forward(&Region::SetActive, active, running, atShot);
    }
    STDMETHODIMP GetActive(LONG* active, LONG* running) override {
        return zel::AnyNull(active, running) ? E_POINTER : Forward(&Region::GetActive, active, running);
    }
    STDMETHODIMP FlushShots(LONG untilShot) override { return Forward(&Region::FlushShots, untilShot); }
    STDMETHODIMP FlushAllShots() override { return Forward(&Region::FlushAllShots); }
    STDMETHODIMP KeepPictureAlive(signed char keepAlive, LONG atShot) override {
        return Forward(&Region::KeepPictureAlive, keepAlive, atShot);
    }
    STDMETHODIMP SetSignalState(CZelTitleRegionSignalQuality quality, ULONG frames) override {
        return Forward(&IZelTitleServerRegion2::SetSignalState, quality, frames);
    }
    STDMETHODIMP GetSecondaryVolume(double* volume) override {
        return Forward(&IZelTitleServerRegion2::GetSecondaryVolume, volume);
    }

    // The callbacks follow the name even when the server refuses it.
    STDMETHODIMP SetTitleRegionName(BSTR name) override;
    STDMETHODIMP GetTitleRegionName(BSTR* name) override {
        return name == nullptr ? E_POINTER : Forward(&IZelTitleServerRegionName::GetTitleRegionName, name);
    }

    STDMETHODIMP SetTitleRegionProperty(CZelTitleRegionProperty index, LONGLONG value) override;
    STDMETHODIMP GetTitleRegionProperty(CZelTitleRegionProperty index, LONGLONG* value) override;
    // Lasts until the next shot is committed.
    STDMETHODIMP SetNoWaitShot(signed char noWait) override;
    STDMETHODIMP SetBackground(BSTR name, LONG z, ULONG flags, CTitleShotDataType type) override;

private:
    using Region = IZelTitleServerRegion;

    DWORD ServerCookie() const override { return m_dwServerRegionCookie; }
    CCallbackObjects& Callbacks() override { return m_CallbackObjects; }

    HRESULT CreateServerRegion(IZelTitleServerSurface& surface, CTitleFifoId id);
    HRESULT CheckShot(const CTitleShotInfoEx& info);

    zel::ZelComPtr<IUnknown> m_pTarget;
    DWORD m_dwHolderCookie = 0;
    DWORD m_dwServerRegionCookie = 0;
    std::atomic<bool> m_bNoWaitShot = false;
    CShotWriter m_Writer;
    CShotFormats m_Formats;
    CShotPainter m_Painter;
    CRegionInfoReader m_Block;
    CCallbackObjects m_CallbackObjects{*this, *this, m_Block};
};

}  // namespace zeltv
