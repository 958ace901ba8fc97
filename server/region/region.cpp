#include "server/region/region.h"

#include "framework/result.h"
#include "server/region/region_list.h"

namespace zeltv {

CRegion::CRegion(const RegionSurroundings& surroundings, const CTitleFifoId& id)
    : m_Target(surroundings), m_FifoId(id), m_pLayer(std::make_shared<Layer>()) {}

HRESULT CRegion::ConnectServerRegion(IUnknown* target, const OwnerPtr& owner, IZelRAMServerFifoMgr& queues,
                                     IZelServerSharedRAMMgr& blocks) {
    if (!owner) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(m_Lock);
    m_Sound.Connect(m_Target.soundFormat);
    m_CustomData.Connect(m_Target.customDataTypes);
    ZEL_RETURN_IF_NOT_OK(m_Queue.Open(queues, m_FifoId, m_Target.queueCopy));
    ZEL_RETURN_IF_NOT_OK(m_Publisher.Open(blocks, m_FifoId));
    m_pTarget = zel::ZelComPtr(target);
    m_pOwner = owner;
    m_bConnected = true;
    return S_OK;
}

bool CRegion::Disconnect(RegionBelongings& belongings) {
    const std::lock_guard lock(m_Lock);
    m_bConnected = false;
    m_Placement.SetPending(std::nullopt);
    m_Placement.SetActive(0, 0);
    m_Placement.Apply(ZelTRG_ZOrder | ZelTRG_Alfa, {});
    m_Shown.ShowNothing();
    m_pLayer->picture = {};

    // The COM object may live on in a client that still holds it. It keeps nothing large.
    belongings.queue = m_Queue.Close();
    belongings.block = m_Publisher.Close();
    belongings.expansion = m_Shown.TakeBuffers();
    belongings.sound = m_Sound.Disconnect();
    belongings.customData.Swap(m_CustomData);
    // A client that was killed holds the object through its stub for good, and with it what is left of the region. One
    // that lives keeps its proxy, which answers E_ACCESSDENIED from now on, and releases it itself, unless it is killed
    // first.
    m_pFormerOwner = std::move(m_pOwner);
    m_pTarget.Release();
    return m_pObject != nullptr;
}

bool CRegion::IsDueToBeCutOff(const std::function<bool(ULONG)>& hasProcessEnded) const {
    const std::lock_guard lock(m_Lock);
    return m_pObject == nullptr || HasOwnerProcessEnded(m_pFormerOwner, hasProcessEnded);
}

ULONG CRegion::FormerOwnerProcess() const {
    const std::lock_guard lock(m_Lock);
    ULONG process = 0;
    return m_pFormerOwner && m_pFormerOwner->GetOwnerInfo(nullptr, nullptr, &process, nullptr) == S_OK ? process : 0;
}

zel::ZelComPtr<IUnknown> CRegion::ReferenceObject() const {
    const std::lock_guard lock(m_Lock);
    return m_pObject != nullptr ? m_pObject->TryReference() : nullptr;
}

bool CRegion::HasObject() const {
    const std::lock_guard lock(m_Lock);
    return m_pObject != nullptr;
}

zel::ZelComPtr<IUnknown> CRegion::PinTarget() const {
    const std::lock_guard lock(m_Lock);
    return m_pTarget;
}

void CRegion::Abandon() {
    const std::lock_guard lock(m_Lock);
    m_bAbandoned = true;
    m_pTarget.Release();
}

void CRegion::AttachObject(zel::ZelUnknown& object) {
    const std::lock_guard lock(m_Lock);
    m_pObject = &object;
}

void CRegion::DetachObject() {
    const std::lock_guard lock(m_Lock);
    m_pObject = nullptr;
    m_pFormerOwner.Release();
}

bool CRegion::IsDueForCleanUp(const OwnerTest& hasGone) const {
    return !m_Naming.m_bHeldByName && (m_bAbandoned || hasGone(m_pOwner));
}

HRESULT CRegion::SetParameters(ULONG fields, const CRegionInfo& request, ULONG* refused) {
    const ULONG refusedFields = fields & RefusedFields(request);
    const ULONG accepted = fields & ~refusedFields;
    m_Placement.Apply(accepted, request);
    if ((accepted & ZelTRG_XYPosition) != 0) {
        m_Shown.Changes().m_bPictureChanged = m_Placement.IsActive();
    }
    if ((accepted & ZelTRG_Alfa) != 0) {
        m_Shown.Changes().m_bAlfaChanged = true;
    }
    if ((accepted & ZelTRG_CurrShot) != 0) {
        RebaseLocalShot(request.CurrShot);
    }
    m_Target.plan.Invalidate();
    PublishRegionInfo();

    if (refused != nullptr) {
        *refused = refusedFields;
    }
    return refusedFields == 0 ? S_OK : S_FALSE;
}

HRESULT CRegion::SetParametersStrictly(ULONG fields, const CRegionInfo& request) {
    return SetParameters(fields, request) == S_OK ? S_OK : E_INVALIDARG;
}

CRegionInfo CRegion::GetParameters() const {
    CRegionInfo info = m_Placement.Info();
    info.GlobalShot = static_cast<LONG>(m_Target.clock.GlobalShot());
    return info;
}

HRESULT CRegion::SetActive(LONG active, LONG running, int64_t atShot) {
    if (m_Role.IsBoardSupplied()) {
        return S_OK;
    }
    m_Placement.SetPending(std::nullopt);
    const bool allowed = CheckZOrder(active != 0, m_Placement.Stored().z);
    const int64_t now = m_Target.clock.GlobalShot();
    // A positive number is a global shot; any other counts shots from now.
    const int64_t dueShot = atShot > 0 ? atShot : now - atShot;
    if (allowed && dueShot > now) {
        m_Placement.SetPending(PendingActivation{dueShot, active, running});
    } else if (allowed) {
        // A region that starts late runs as if it had started in time.
        if (atShot > 0 && !m_Placement.IsPlaying() && active != 0 && running != 0) {
            RebaseLocalShot(m_Placement.LocalShot() + now - dueShot);
        }
        ApplyActivation(active, running);
    }
    PublishRegionInfo();
    return allowed ? S_OK : E_INVALIDARG;
}

HRESULT CRegion::PlaceAsBackground(LONG z) {
    const Size device = m_Target.format.DeviceSize();
    CRegionInfo request{};
    request.x1 = device.width;
    request.y1 = device.height;
    request.z = z;
    // Past the checks of a request, because the device may be larger than the frame.
    m_Placement.Apply(ZelTRG_XYPosition, request);
    return SetParametersStrictly(ZelTRG_ZOrder | ZelTRG_Alfa, request);
}

void CRegion::BecomeBackground(ULONG flags) {
    m_Role.m_bBackground = true;
    m_Role.m_nBackgroundRegionFlags = flags;
    m_Role.m_bBadSignal |= (flags & ZelBackgroundRegion_BadSignal) != 0;
    if ((flags & ZelBackgroundRegion_NoVideo) != 0) {
        m_Role.m_nOptions &= ~(NamedRegionOptins_Video_m | NamedRegionOptins_VideoPreview_m);
    }
    if ((flags & ZelBackgroundRegion_NoSound) != 0) {
        m_Role.m_nOptions &= ~(NamedRegionOptins_Sound_m | NamedRegionOptins_AudioPreview_m);
    }
}

HRESULT CRegion::StartBoardSupplied() {
    const bool showsPicture = (m_Role.m_nBackgroundRegionFlags & ZelBackgroundRegion_BoardPicture) != 0;
    if (!showsPicture && (m_Role.m_nBackgroundRegionFlags & ZelBackgroundRegion_Hidden) == 0) {
        return S_OK;
    }
    // The board numbers its pictures by global shots. A region that holds its picture already refuses a new local
    // shot, and keeps the one it has.
    CRegionInfo request{};
    request.CurrShot = static_cast<LONG>(m_Target.clock.GlobalShot());
    ZEL_RETURN_IF_FAILED(SetParameters(ZelTRG_CurrShot, request));
    ZEL_RETURN_IF_NOT_OK(WithSound([&](CRegionSound& sound) { return sound.SetVolumeAll(0, showsPicture ? 1 : 0); }));
    ZEL_RETURN_IF_NOT_OK(WithSound([](CRegionSound& sound) { return sound.SetMuteAll(0, 1); }));
    ZEL_RETURN_IF_NOT_OK(SetActive(1, 1, 0));
    m_Role.m_bHeldPicture = showsPicture;
    m_Role.m_bHeldHidden = !showsPicture;
    return S_OK;
}

void CRegion::ResetRegion() {
    m_Role.m_bBackground = false;
    SetActive(0, 0, 0);
    SetParameters(ZelTRG_ZOrder, {});
}

HRESULT CRegion::FlushShots(LONG untilShot) {
    WithCustomData([&](CCustomDataQueues& queues) { queues.FlushCustomData(untilShot); });
    return FlushQueue(untilShot);
}

HRESULT CRegion::FlushAllShots() {
    WithCustomData([](CCustomDataQueues& queues) { queues.FlushAllCustomData(); });
    return FlushQueue(INT64_MAX);
}

void CRegion::FreeDroppedCustomData() {
    const std::unique_ptr<CCustomDataQueues::Queue> dropped =
        WithCustomData([](CCustomDataQueues& queues) { return queues.TakeDropped(); });
}

void CRegion::SetSignalState(CZelTitleRegionSignalQuality quality, ULONG timeoutInFrames) {
    m_Signal.SetSignalState(quality, m_Target.clock.GlobalShot() + timeoutInFrames);
}

HRESULT CRegion::GetPreviewShot(Size size, CTitleShotDataType type, LONG cb, BYTE* buffer) {
    if (!m_Placement.IsActive()) {
        return E_PENDING;
    }
    ZEL_RETURN_IF_NOT_OK(CheckPreviewRequest(size, type, cb, buffer, m_Target.format.FrameSize()));
    // Whoever asks once will ask again, so the board is to keep supplying its picture for about a second.
    m_nPreviewUntilShot = m_Target.clock.GlobalShot() + static_cast<int64_t>(m_Target.format.FrameRate() + 1.0);
    if (!m_Naming.m_bSelectedSource || !m_Shown.Picture()) {
        return E_PENDING;
    }
    return DrawPreview(m_Target.image, m_Shown.Picture(), m_Placement.Bounds().Extent(), Canvas::Packed(buffer, size));
}

void CRegion::PublishRegionInfo() const {
    const NameState unnamed;
    const NameState& name = m_Naming.m_pNamedRecord != nullptr ? *m_Naming.m_pNamedRecord : unnamed;
    m_Publisher.PublishRegionInfo(GetParameters(), name.m_nCallbacksVersion);
}

double CRegion::SecondaryVolume() const {
    return m_Naming.m_pNamedRecord != nullptr ? m_Naming.m_pNamedRecord->m_dSecondaryVolume : 1.0;
}

ULONG CRegion::RefusedFields(const CRegionInfo& request) const {
    ULONG refused = CRegionPlacement::InvalidFields(request, m_Target.format.FrameSize(), m_Target.properties);
    if (m_Role.m_bBackground) {
        refused |= ZelTRG_XYPosition;
    }
    if (m_Role.IsBoardSupplied()) {
        refused |= ZelTRG_CurrShot;
    }
    if (!CheckZOrder(m_Placement.IsActive(), request.z)) {
        refused |= ZelTRG_ZOrder;
    }
    return refused;
}

// Depth 0 is for regions that are not on air. Every other depth belongs to one region, active or not.
bool CRegion::CheckZOrder(bool active, LONG z) const {
    return z == 0 ? !active : !m_Target.regions.HasOtherAtDepth(*this, z);
}

void CRegion::ApplyActivation(LONG active, LONG running) {
    m_Placement.SetActive(active, running);
    m_Shown.Changes() = ChangeFlags::All(active != 0);
    if (active != 0) {
        m_Naming.m_bSelectedSource = true;
    } else {
        WithSound([](CRegionSound& sound) { sound.ResetLevels(); });
    }
    m_Target.plan.Invalidate();
}

void CRegion::RebaseLocalShot(int64_t shot) {
    m_Placement.RebaseLocalShot(shot);
    WithSound([&](CRegionSound& sound) { sound.Rebase(shot); });
}

// Popping is a few stores per shot, so a flush holds the target's lock throughout and no frame sees it half done.
HRESULT CRegion::FlushQueue(int64_t untilShot) {
    bool popped = false;
    const HRESULT result = m_Queue.Flush(untilShot, popped);
    if (popped) {
        m_Shown.OnShotPopped();
        m_pLayer->picture = {};
    }
    return result;
}

}  // namespace zeltv
