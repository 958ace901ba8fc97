// The order of a frame: work off the pending shots, hand over their sound and custom data, deliver the picture.

#include <algorithm>

#include "server/target/server_target.h"

namespace zeltv {
namespace {

constexpr DWORD kLateRegionPollMs = 5;

}  // namespace

// What the board has offered for one frame call. Any of it may be missing.
struct CZelTitleServerTarget::FrameCall {
    FrameCall(IUnknown* helpers, const CTargetProperties& targetProperties)
        : sound(helpers),
          soundLng(helpers),
          boardPictures(helpers, static_cast<CTitleShotDataType>(
                                     targetProperties.Get(ZelServerTargetProperty_SemiHardDataType))) {}

    zel::ZelComPtr<IZelTitleRenderSoundHelper> sound;
    zel::ZelComPtr<IZelTitleRenderSoundHelperLng> soundLng;
    CBoardPictures boardPictures;
    zel::ZelComPtr<IZelTitleRenderCustomDataHelper2> customDataSink;
    bool redraw = false;
    // A board that composes by itself finds the regions one shot further on in the names' statistics.
    bool advancesBeforeNames = false;
};

STDMETHODIMP CZelTitleServerTarget::RenderShot(IZelTitleRenderHelper_1* pHelper) {
    return zel::Locked(TargetLock(), [&] {
        const zel::ScopeExit afterFrame([&] { PopOvertakenShots(); });
        // First, so that no shot is used up for a frame that has no memory.
        std::shared_ptr<CFrames> frames;
        ZEL_RETURN_IF_NOT_OK(frameBuffers.Acquire(frames));

        FrameCall call(pHelper, properties);
        delivery.TakeHelpers(pHelper);
        call.customDataSink = zel::ZelComPtr<IZelTitleRenderCustomDataHelper2>(pHelper);
        delivery.AskKindOfAlpha(pHelper);
        ProcessPendingShots(call);
        return DeliverFrame(pHelper);
    });
}

STDMETHODIMP CZelTitleServerTarget::RenderShot2(IUnknown* pHelpers, LONG redraw) {
    return zel::Locked(TargetLock(), [&] {
        if (!format.IsSet()) {
            return E_UNEXPECTED;
        }
        const zel::ScopeExit afterFrame([&] { PopOvertakenShots(); });
        FrameCall call(pHelpers, properties);
        call.redraw = redraw != 0;
        delivery.AskKindOfAlpha(pHelpers);
        if (const zel::ZelComPtr<IZelTitleRenderHelper_4> composer{pHelpers}) {
            call.advancesBeforeNames = true;
            return RenderRegionList(*composer, call);
        }

        ProcessPendingShots(call);
        const zel::ZelComPtr<IZelTitleRenderHelper_2> operations(pHelpers);
        if (!operations) {
            return S_OK;
        }
        CompositionOrder order = delivery.TakeOrder(operations.Get());
        order.intoOwnFrame = operations.Get() == this;
        order.redraw = call.redraw;
        return compositor.ComposeFrame(order);
    });
}

void CZelTitleServerTarget::ProcessPendingShots(const FrameCall& call) {
    ProcessShots(call);
    regions.RefreshPlan();
    delivery.Decide(call.redraw);
    ReportFrameData(call);
}

HRESULT CZelTitleServerTarget::RenderRegionList(IZelTitleRenderHelper_4& composer, const FrameCall& call) {
    if (ProcessShots(call) == 0) {
        return S_OK;
    }
    ReportFrameData(call);
    const std::span<CRenderRegionInfo> records = regions.TakeRenderRecords(call.redraw);
    composer.ComposeRegions(records.empty() ? nullptr : reinterpret_cast<BYTE*>(records.data()),
                            static_cast<LONG>(records.size()));
    return S_OK;
}

HRESULT CZelTitleServerTarget::DeliverFrame(IZelTitleRenderHelper_1* sink) {
    if (delivery.GoesOutInCells()) {
        const zel::ScopeExit done([&] { delivery.DropHelpers(); });
        return compositor.ComposeFrame(delivery.TakeOrder(this));
    }
    if (const Layer* layer = delivery.PassThroughLayer()) {
        return delivery.PutDirectShot(*layer);
    }
    if (!delivery.IsFrameDue()) {
        delivery.DropHelpers();
        return S_OK;
    }
    if (sink == nullptr) {
        return E_POINTER;
    }

    // Asked for again, because the device may have changed while the pass waited.
    std::shared_ptr<CFrames> frames;
    ZEL_RETURN_IF_NOT_OK(frameBuffers.Acquire(frames));
    ZEL_RETURN_IF_NOT_OK(compositor.ComposeFrame(delivery.TakeOrder(this)));
    const Canvas& frame = frames->Output();
    return sink->PutShot(frame.width, frame.rows, frame.step, frame.rows * frame.step, frame.pixels);
}

// A pass works off no more shots than a sound table can hold, and skips those before. So a late frame has no more to do
// than one on time, and a client that advances the clock by billions of shots moves the regions on at once.
LONG CZelTitleServerTarget::ProcessShots(const FrameCall& call) {
    const LONG shots = clock.BeginPass();
    const LONG worked = std::min(shots, CSoundBlocks::kMaxSoundDepth);
    SkipShots(shots - worked, call.advancesBeforeNames);
    for (LONG pending = worked; pending > 0; --pending) {
        ProcessShot(call, pending);
    }
    soundBlocks.HandOver(shots, call.sound.Get(), call.soundLng.Get());
    return shots;
}

void CZelTitleServerTarget::SkipShots(LONG shots, bool advancesBeforeNames) {
    if (shots <= 0) {
        return;
    }
    regions.ForEach([&](CRegion& region) { region.SkipShots(shots, soundBlocks); });
    names.SkipShots(shots, advancesBeforeNames);
    clock.FinishShots(shots);
}

void CZelTitleServerTarget::ProcessShot(const FrameCall& call, LONG pending) {
    const ShotSound sound = soundBlocks.BeginShot(clock.GlobalShot(), pending);
    StepRegions(call);
    WaitForLateRegions(call, sound.bytes);
    if (call.advancesBeforeNames) {
        AdvanceRegions();
    }
    names.ChooseSources(pending == 1, soundBlocks.ShotBytes());
    MixSound(sound);
    if (!call.advancesBeforeNames) {
        AdvanceRegions();
    }
    clock.FinishShots(1);
}

void CZelTitleServerTarget::StepRegions(const FrameCall& call) {
    regions.ForEach([&](CRegion& region) { region.ProcessRegionFrame(call.boardPictures); });
}

void CZelTitleServerTarget::WaitForLateRegions(const FrameCall& call, ULONG soundBytes) {
    if (properties.IsOn(ZelServerTargetProperty_RealTimeMode)) {
        return;
    }
    const uint64_t start = zel::OsGetTickCount64();
    for (;;) {
        // Every region is asked, because being asked is how it notes that it is short of sound.
        bool allReady = true;
        regions.ForEach([&](CRegion& region) { allReady &= region.IsReady(soundBytes); });
        const auto limit = static_cast<ULONG>(properties.Get(ZelServerTargetProperty_MaxWaitShotTime));
        if (allReady || zel::OsGetTickCount64() - start >= limit) {
            return;
        }
        // The late client needs the lock to catch up, and may need the room of the shots that it has overtaken.
        PopOvertakenShots();
        TargetLock().unlock();
        Sleep(kLateRegionPollMs);
        TargetLock().lock();
        StepRegions(call);
    }
}

void CZelTitleServerTarget::MixSound(const ShotSound& sound) {
    regions.ForEach([&](CRegion& region) { region.MixSound(soundBlocks, sound); });
    soundBlocks.MeasureSoundLevels(sound);
}

void CZelTitleServerTarget::AdvanceRegions() {
    regions.ForEach([](CRegion& region) { region.AdvanceLocalShot(); });
}

// Clients that wait for room in their queues get it now, when their writing no longer slows the frame down, or when the
// frame waits for them.
void CZelTitleServerTarget::PopOvertakenShots() {
    regions.ForEach([](CRegion& region) { region.PopOvertakenShots(); });
}

void CZelTitleServerTarget::ReportFrameData(const FrameCall& call) {
    const CTitleFifoId source = plan.TargetCell().CustomDataSourceId();
    customData.ProcessCustomData(source, call.customDataSink.Get(), clock.GlobalShot());
    names.ReportCaptureRegions();
}

}  // namespace zeltv
