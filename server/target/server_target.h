#pragma once

#include "framework/com_object.h"
#include "framework/git_wrapper.h"
#include "interfaces/title_classes.h"
#include "server/composition/pixel_operations.h"
#include "server/custom_data/custom_data_pass.h"
#include "server/custom_data/custom_data_requests.h"
#include "server/names/io_requests.h"
#include "server/names/named_region_requests.h"
#include "server/target/clock_requests.h"
#include "server/target/frame_delivery.h"
#include "server/target/settings_requests.h"
#include "server/target/sound_requests.h"
#include "server/target/surface_diagnostics.h"
#include "server/target/surface_requests.h"

namespace zeltv {

// The state of a target and how its parts are wired. It is a base of the COM class only so that it is constructed
// before the bases that answer the interfaces, each of which is given just the parts that it needs.
struct TargetParts {
    TargetParts(std::recursive_mutex& lock, const zel::CGITWrapper& interfaceTable) : board(lock, interfaceTable) {}

    CTargetProperties properties;
    CTargetFormat format{properties};
    CShotClock clock;
    CBoardCallbacks board;

    ImageComponents image;
    CFrameBuffers frameBuffers;
    CCompositionPlan plan;
    CCompositor compositor{format, properties, image, plan, frameBuffers};
    CFrameDelivery delivery{properties, image, plan};

    CSoundFormat soundFormat;
    CSoundBlocks soundBlocks{soundFormat};
    CCustomDataTypes customDataTypes;

    CRegionList regions{plan};
    QueueCopy queueCopy{};
    RegionSurroundings surroundings{format,          properties, clock, image,    soundFormat,
                                    customDataTypes, regions,    plan,  queueCopy};
    CNameRegistry names{surroundings, regions};
    CCustomDataPass customData{customDataTypes, regions};
};

// One output channel of a board. The board gives it a format and calls it once per frame; clients put regions on it.
//
// Its object lock is "the target's lock". A frame call holds it from start to end, and lets go only while it waits for
// late regions. Nothing that can wait for a client is ever called under it.
class CZelTitleServerTarget : public zel::ZelComObjectRoot<CZelTitleServerTarget, &CLINFO_ZelTitleServerTarget>,
                              public zel::CGITWrapper,
                              private TargetParts,
                              public IZelTitleServerTarget,
                              public IZelTitleServerPreview,
                              public IZelTitleServerTargetConnectROT,
                              public CConnections,
                              public CToolkitManagers,
                              public CClockRequests,
                              public CSettingsRequests,
                              public CTargetSoundRequests,
                              public CCustomDataRequests,
                              public CSurfaceRequests,
                              public CSurfaceDiagnostics,
                              public CNamedRegionRequests,
                              public CIoRequests,
                              public CExternalCallbackRequests,
                              public CPixelOperations {
public:
    using Interfaces = zel::InterfaceList<
        IZelTitleServerTarget, IZelTitleServerTargetTimes, IZelTitleServerTargetTimesEx, IZelTitleServerTargetName,
        IZelTitleServerSoundTarget, IZelTitleServerSoundTargetLng, IZelTitleServerSoundTargetLngM,
        IZelTitleServerCustomDataTargetLng2, IZelTitleServerCustomDataTargetScaners, IZelTitleServerTargetBGSound,
        IZelTitleServerTargetWatchDog, IZelTitleServerSurface, IZelTitleServerSurfaceTest,
        IZelTitleServerSurfaceBackground, IZelTitleServerPreview, IZelTitleServerVideoFormats,
        IZelTitleServerNamedRegions, IZelTitleServerNamedRegions2, IZelTitleServerNamedRegions3,
        IZelTitleServerIOSettings, IZelTitleServerIOLevels, IZelTitleServerDefaults, IZelTitleServerTargetConnect,
        IZelTitleServerTargetConnectROT, IZelTitleRenderHelper_2, IZelTitleServerSetExternalCallback,
        IZelTitleServerSetCaptureCallback, IZelTitleServerMiscProperties, IZelRAMServerFifoMgr, IZelRAMServerFifoMgr2,
        IZelServerSharedRAMMgr, zel::Aggregated<IZelRAMServerFifoMgrEx, &CToolkitManagers::FifoManager>,
        zel::Aggregated<IZelRAMServerFifoMgr3, &CToolkitManagers::FifoManager>, IZelResourceServerCallBack,
        IZelResourceServerOwnersInfo>;

    CZelTitleServerTarget();
    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHODIMP GetTargetParams(CTargetParams* pTargetParams) override;
    STDMETHODIMP SetTargetParams(CTargetParams* pTargetParams) override;
    STDMETHODIMP AdvanceShots(LONG nShots) override;
    STDMETHODIMP RenderShot(IZelTitleRenderHelper_1* pHelper) override;
    STDMETHODIMP RenderShot2(IUnknown* pHelpers, LONG redraw) override;

    STDMETHODIMP GetPreviewShot(LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb, BYTE* Buff) override;
    STDMETHODIMP GetSoundLevels(LONG MaxLevelsNmb, LONG* pRtLevelsNmb, LONG* pChannelsNmb, LONG* pLevelsShot,
                                double* pLevels) override;

    STDMETHODIMP GetROTHolder(IUnknown** ppHolder) override;

private:
    struct FrameCall;

    std::recursive_mutex& TargetLock() { return *this; }

    // The order of a frame, in frame_call.cpp.
    void ProcessPendingShots(const FrameCall& call);
    HRESULT RenderRegionList(IZelTitleRenderHelper_4& composer, const FrameCall& call);
    HRESULT DeliverFrame(IZelTitleRenderHelper_1* sink);
    LONG ProcessShots(const FrameCall& call);
    void SkipShots(LONG shots, bool advancesBeforeNames);
    void ProcessShot(const FrameCall& call, LONG pending);
    void StepRegions(const FrameCall& call);
    void WaitForLateRegions(const FrameCall& call, ULONG soundBytes);
    void MixSound(const ShotSound& sound);
    void AdvanceRegions();
    void ReportFrameData(const FrameCall& call);
    void PopOvertakenShots();
};

}  // namespace zeltv
