/*
 * Builds a target from its parts, takes it down again, and answers the requests that need several
 * parts at once. The constructor hands the request bases references to the shared members of
 * TargetParts. FinalConstruct then brings up the managers, the resource server and the image code,
 * and FinalRelease lets go of regions and names before it stops the server. Format changes and
 * previews run under the target's lock, while AdvanceShots goes straight to the clock, which has
 * its own.
 */
#include "server/target/server_target.h"

#include <algorithm>

#include "server/target/rot_holder.h"

namespace zeltv {

// The class's base list sets the order of construction: the object root and CGITWrapper come
// first, so TargetParts can take both from *this, and the request bases come last, when the
// members they refer to exist.
CZelTitleServerTarget::CZelTitleServerTarget()
    : TargetParts(*this, *this),
      CConnections(*this, regions, names),
      CToolkitManagers(properties),
      CClockRequests(clock),
      CSettingsRequests(*this, properties, format, compositor),
      CTargetSoundRequests(*this, soundFormat, soundBlocks, regions, clock, format),
      CCustomDataRequests(*this, customDataTypes, regions),
      CSurfaceRequests(*this, surroundings, regions, names, *this, *this),
      CSurfaceDiagnostics(board, regions, plan),
      CNamedRegionRequests(board, names, *this, soundFormat, soundBlocks, *this),
      CIoRequests(board, names, soundFormat, clock),
      CExternalCallbackRequests(board),
      CPixelOperations(image, frameBuffers, properties) {}

HRESULT CZelTitleServerTarget::FinalConstruct() {
    // The managers come up before the resource server; FinalRelease takes the two down in the
    // opposite order.
    ZEL_RETURN_IF_NOT_OK(AggregateManagers(GetControllingUnknown()));
    ZEL_RETURN_IF_NOT_OK(StartResourceServer(GetControllingUnknown()));
    ZEL_RETURN_IF_NOT_OK(image.Create());
    return soundFormat.AddLng(zel::ZelComBSTR(L"Common").Get());
}

// Whatever may still call the target as it goes is let go here, while the target can answer.
void CZelTitleServerTarget::FinalRelease() {
    compositor.StopWorkers();
    names.StopFreeing();
    // Only regions that keep-alive has held past their clients are left by now. Their owners forget their names, and
    // what they held is freed, while the resource server runs.
    {
        // Gathers what the regions give up and is destroyed at the end of this block, before the
        // names are cleared and the resource server stops.
        CNameLeftovers leftovers;
        regions.ForEachFromLast([&](CRegion& region) { names.ReleaseServerResources(region, leftovers); });
        leftovers.regions.splice(leftovers.regions.end(), regions.TakeLeftovers());
    }
    names.Clear();
    customDataTypes.Clear();
    delivery.DropHelpers();
    board.Clear();
    StopResourceServer();
    ReleaseManagers();
}

STDMETHODIMP CZelTitleServerTarget::GetTargetParams(CTargetParams* pTargetParams) {
    return zel::Answer(pTargetParams, format.Params());
}

STDMETHODIMP CZelTitleServerTarget::SetTargetParams(CTargetParams* pTargetParams) {
    if (pTargetParams == nullptr) {
        return E_POINTER;
    }
    return zel::Locked(TargetLock(), [&] {
        // The format is fixed while there are regions, so they must be gone before it can change.
        if (!regions.IsEmpty()) {
            return E_INVALIDARG;
        }
        ZEL_RETURN_IF_NOT_OK(format.SetTargetParams(*pTargetParams));
        compositor.OnFormatChanged();
        return S_OK;
    });
}

STDMETHODIMP CZelTitleServerTarget::AdvanceShots(LONG nShots) {
    clock.AdvanceShots(nShots);
    return S_OK;
}

STDMETHODIMP CZelTitleServerTarget::GetPreviewShot(LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb, BYTE* Buff) {
    ZEL_RETURN_IF_NOT_OK(CheckPreviewRequest({dx, dy}, DataType, cb, Buff, format.FrameSize()));
    return zel::Locked(TargetLock(), [&] {
        // The preview of a layer that passes through comes from its region, not from the frame
        // buffers. If the region is no longer in the list, the answer is E_PENDING.
        if (const Layer* layer = delivery.PassThroughLayer()) {
            CRegion* region = regions.FindRegionById(layer->id);
            return region != nullptr ? region->GetPreviewShot({dx, dy}, DataType, cb, Buff) : E_PENDING;
        }
        if (compositor.LastWentOutInCells()) {
            regions.RefreshPlan();
            // The board has yet to be given whatever the preview finds changed.
            const bool changed = plan.NeedsFullRedraw() || plan.CellsChanged() || plan.DeviceCell().HasChanged();
            ZEL_RETURN_IF_NOT_OK(compositor.ComposeFrame(delivery.WholeFrameOrder(this)));
            plan.SetFullRedraw(changed);
        }
        const std::shared_ptr<CFrames> frames = frameBuffers.Existing();
        return frames ? image.Stretch(Canvas::Packed(Buff, {dx, dy}), frames->Output()) : E_ACCESSDENIED;
    });
}

STDMETHODIMP CZelTitleServerTarget::GetSoundLevels(LONG MaxLevelsNmb, LONG* pRtLevelsNmb, LONG* pChannelsNmb,
                                                   LONG* pLevelsShot, double* pLevels) {
    if (zel::AnyNull(pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels)) {
        return E_POINTER;
    }
    *pRtLevelsNmb = 0;
    // A negative maximum counts as none: -5 becomes 0, and 8 stays 8.
    const LONG maxLevels = std::max<LONG>(MaxLevelsNmb, 0);
    // To the board, no name means the output.
    return board
        .Ask(&IZelTitleHardRegionsCallback::GetSoundRegionLevels, nullptr, maxLevels, pRtLevelsNmb, pChannelsNmb,
             pLevelsShot, pLevels)
        .OrElse(
            [&] { return soundBlocks.GetSoundLevels(maxLevels, pRtLevelsNmb, pChannelsNmb, pLevelsShot, pLevels); });
}

STDMETHODIMP CZelTitleServerTarget::GetROTHolder(IUnknown** ppHolder) {
    if (ppHolder == nullptr) {
        return E_POINTER;
    }
    if (!properties.IsOn(ZelServerTargetProperty_EnableROTRegistration)) {
        return E_ACCESSDENIED;
    }
    *ppHolder = nullptr;
    zel::ObjectPtr<CTitleServerTargetROTHolder> holder;
    ZEL_RETURN_IF_NOT_OK(zel::CreateObject(holder));
    // A successful call makes a new holder with an entry of its own. If this step fails, the local
    // pointer lets the holder go and the caller is left with null.
    ZEL_RETURN_IF_FAILED(holder->Register(GetControllingUnknown()));
    return zel::HandOutUnknown(holder, ppHolder);
}

}  // namespace zeltv
