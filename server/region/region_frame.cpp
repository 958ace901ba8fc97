// A region's steps of a frame, in the order in which the target runs them.

#include <algorithm>

#include "framework/pixel_types.h"
#include "server/region/region.h"

namespace zeltv {
namespace {

// The board needs this many shots' notice of a picture that is about to fade in.
constexpr int64_t kFadeInNotice = 15;

}  // namespace

void CRegion::ProcessRegionFrame(const CBoardPictures& boardPictures) {
    const CTargetParams format = m_Target.format.Params();
    m_bWaitsForShot = false;
    if (m_Role.IsBoardSupplied()) {
        ShowHeldPicture(boardPictures, format.m_UpperFirst != 0);
    } else {
        ReadNextShot(format.m_UpperFirst != 0);
    }

    if (m_Role.m_bBadSignal) {
        SetSignalState(ZelTitleRegionSignalState_Bad, 0);
    }
    m_Signal.Step(m_Shown, m_Placement.LocalShot(), m_Target.clock.GlobalShot(), format.m_FrameRate);
    PublishRegionInfo();
}

void CRegion::ReadNextShot(bool upperFirst) {
    SwitchSoundInputs();
    ApplyDueActivation(m_Target.clock.GlobalShot());
    TakeShot(upperFirst);
}

void CRegion::TakeShot(bool upperFirst) {
    if (!m_Placement.IsActive()) {
        m_Shown.ShowNothing();
        return;
    }
    const IntakeRules rules{.upperFirst = upperFirst,
                            .dimmed = m_Target.properties.IsOn(ZelServerTargetProperty_IsBGO) && !m_Role.m_bBackground,
                            .invisible = m_Target.properties.IsOn(ZelServerTargetProperty_IsAO)};
    m_bWaitsForShot = m_Shown.ReadNextShot(m_Queue, m_Placement, rules) && !m_bNoWaitShot;
}

void CRegion::SwitchSoundInputs() {
    for (int k = 0; k < kSoundIndexCount; ++k) {
        SoundInputSwitch& pending = m_Naming.m_InputSwitches[k];
        if (m_Target.clock.GlobalShot() >= pending.m_nSoundInputSwitchShot) {
            m_nSoundInput[k] = pending.m_nPendingSoundInput;
            pending.m_nSoundInputSwitchShot = SoundInputSwitch::kNever;
        }
    }
}

void CRegion::ApplyDueActivation(int64_t globalShot) {
    const std::optional<PendingActivation> pending = m_Placement.Pending();
    if (!pending || globalShot < pending->m_nActivationShot) {
        return;
    }
    const int64_t lateness = globalShot - pending->m_nActivationShot;
    const bool wasPlaying = m_Placement.IsPlaying();
    SetActive(pending->m_bPendingActive, pending->m_bPendingRunning, 0);
    if (m_Placement.IsPlaying() != wasPlaying) {
        RebaseLocalShot(m_Placement.LocalShot() + (wasPlaying ? -lateness : lateness));
    }
}

void CRegion::ShowHeldPicture(const CBoardPictures& boardPictures, bool upperFirst) {
    if (m_Role.m_bHeldHidden) {
        m_Shown.ShowHidden();
        return;
    }
    m_Shown.BeginHeldPicture(m_Placement, upperFirst);
    if (const auto picture = boardPictures.CallSemiHardRegionsHelper(
            m_Naming.String(), m_Placement.LocalShot(), IsHeldPictureWanted(), m_Placement.Bounds().Extent())) {
        m_Shown.ShowHeldPicture(*picture, m_Placement.LocalShot());
    }
}

bool CRegion::IsHeldPictureWanted() const {
    const AlfaTransition& fade = m_Placement.Transition();
    const bool fadesInSoon =
        fade.IsSet() && m_Placement.LocalShot() + kFadeInNotice >= fade.m_nAlfaStartShot && fade.m_nAlfaEnd != 0;
    const bool captured = m_Naming.m_pNamedRecord != nullptr && m_Naming.m_pNamedRecord->m_bCaptureThisShot;
    return m_Shown.Alfas() != FieldAlfas{} || fadesInSoon || m_nPreviewUntilShot > m_Target.clock.GlobalShot() ||
           captured;
}

bool CRegion::IsReady(ULONG soundBytes) {
    return !m_bWaitsForShot &&
           WithSound([&](CRegionSound& sound) { return sound.IsSoundReady(soundBytes, m_Placement.IsPlaying()); });
}

void CRegion::SkipShots(LONG shots, const CSoundBlocks& blocks) {
    const int64_t first = m_Target.clock.GlobalShot();
    const std::optional<PendingActivation> pending = m_Placement.Pending();
    // A region whose picture the board feeds takes no activation in its steps.
    if (m_Role.IsBoardSupplied() || !pending || pending->m_nActivationShot >= first + shots) {
        PassOverShots(shots, blocks.FramesOfShots(first, shots));
        return;
    }
    // One that was due before them takes effect at the first, a little late, as in the first step.
    const auto before = static_cast<LONG>(std::max<int64_t>(pending->m_nActivationShot - first, 0));
    PassOverShots(before, blocks.FramesOfShots(first, before));
    ApplyDueActivation(first + before);
    PassOverShots(shots - before, blocks.FramesOfShots(first + before, shots - before));
}

void CRegion::PassOverShots(LONG shots, int64_t soundFrames) {
    if (shots <= 0) {
        return;
    }
    if (m_Placement.IsPlaying()) {
        WithSound([&](CRegionSound& sound) { sound.SkipSound(soundFrames); });
    }
    PassOverPictures(shots);
    m_Placement.AdvanceLocalShot(shots);
}

// The steadiness of the region's signal follows what each of these steps would have found.
void CRegion::PassOverPictures(LONG shots) {
    const double frameRate = m_Target.format.Params().m_FrameRate;
    const int64_t firstShot = m_Placement.LocalShot();
    const int64_t lastShot = firstShot + (m_Placement.IsRunning() ? shots - 1 : 0);
    if (m_Role.IsBoardSupplied()) {
        // The board would have been asked for a picture of each shot, and is taken to answer as it did for the last.
        if (m_Shown.Picture()) {
            m_Shown.NotePassedShot(lastShot, lastShot);
        }
        m_Signal.Skip(m_Shown, lastShot, frameRate, shots);
    } else if (m_Placement.IsPlaying()) {
        PassOverQueue(firstShot, lastShot, frameRate);
    } else {
        // Such a region stands still, so each of these steps would find what one finds: nothing while it is off the
        // air, else the front of its queue.
        TakeShot(m_Target.format.Params().m_UpperFirst != 0);
        m_Signal.Skip(m_Shown, lastShot, frameRate, shots);
    }
}

// The steps would have moved the queue on, and found each of its due shots at the front in turn.
void CRegion::PassOverQueue(int64_t firstShot, int64_t lastShot, double frameRate) {
    const PassedShots passed = m_Queue.PassOver(lastShot);
    if (passed.popped) {
        m_Shown.OnShotPopped();
    }
    if (passed.fronts.empty()) {
        m_Signal.Pass({firstShot, lastShot, std::nullopt, false}, frameRate);
        return;
    }
    int64_t from = firstShot;
    int64_t dueAt = INT64_MIN;
    for (size_t k = 0; k < passed.fronts.size(); ++k) {
        const CTitleShotInfoEx shot = InfoOf(passed.fronts[k]);
        const bool isNewest = k + 1 == passed.fronts.size();
        int64_t to = lastShot;
        if (!isNewest) {
            // The next shot comes to the front at the first step at which it and every shot before it are due.
            dueAt = std::max<int64_t>(dueAt, InfoOf(passed.fronts[k + 1]).ShotNumber);
            to = dueAt - 1;
        }
        if (from > to) {
            continue;
        }
        const bool shown = !(isNewest && passed.blocked);
        const std::optional<int64_t> pictureShot = shown ? std::optional<int64_t>(shot.ShotNumber) : std::nullopt;
        m_Signal.Pass({from, to, pictureShot, CShownPicture::IsHalvedWhenLate(shot, m_Placement)}, frameRate);
        if (shown && shot.ShotNumber <= to) {
            m_Shown.NotePassedShot(shot.ShotNumber, to);
        }
        from = to + 1;
    }
}

void CRegion::MixSound(CSoundBlocks& blocks, const ShotSound& shot) {
    const std::lock_guard lock(m_Lock);
    const auto capture = m_Naming.m_pCaptureCallback;
    blocks.MixRegion(
        shot, m_Sound,
        {m_Placement.IsPlaying(), m_Naming.m_bSelectedSource, SecondaryVolume(), m_nSoundInput, capture.Get()});
}

std::optional<CRegionCustomDataItem> CRegion::TakeCustomData(LONG type, LONG language) {
    if (!m_Placement.IsPlaying()) {
        return std::nullopt;
    }
    auto item = WithCustomData(
        [&](CCustomDataQueues& queues) { return queues.TakeCustomData(type, language, m_Placement.LocalShot()); });
    return m_Naming.m_bSelectedSource && m_Naming.HasName() ? std::move(item) : std::nullopt;
}

PictureView CRegion::CoveringPicture() {
    return PictureFor(m_Placement.Bounds().Extent(), false);
}

std::shared_ptr<Layer> CRegion::PlaceLayer() {
    if (!m_Placement.IsActive() || m_Role.m_bHeldHidden) {
        return nullptr;
    }
    m_pLayer->id = m_FifoId;
    // A background covers the device, even if that has changed its size since.
    m_pLayer->rect = m_Role.m_bBackground ? Rect::Of(m_Target.plan.Geometry().device) : m_Placement.Bounds();
    m_pLayer->z = m_Placement.Stored().z;
    m_pLayer->background = m_Role.m_bBackground;
    return m_pLayer;
}

void CRegion::FillLayer() {
    Layer& layer = *m_pLayer;
    const bool shown = m_Placement.IsActive() && m_Naming.m_bSelectedSource;
    const PictureView& shot = m_Shown.Picture();
    const bool asBgra = layer.cutAtOddColumn && zel::IsYuv(shot.m_nShotDataType);
    layer.picture = shown ? PictureFor(layer.rect.Extent(), asBgra) : PictureView{};
    layer.solid = shot.m_nShotDataType != TitleShotDataType_BGRA && shot.Holds(layer.rect.Extent());
    layer.alfa = m_Shown.Alfas();
    layer.lateField = m_Shown.LateField();
    // The last line of an odd height has no partner in field 1.
    if (layer.lateField && layer.rect.Height() % 2 != 0) {
        layer.lateField = 0;
    }
    layer.customDataSource = m_bCustomDataSource;
    layer.changed = std::exchange(m_Shown.Changes(), ChangeFlags::All(false)).m_bChanged;
}

std::optional<CRenderRegionInfo> CRegion::TakeRenderRecord(bool redraw) {
    if (!m_Placement.IsActive() || !m_Naming.m_bSelectedSource) {
        return std::nullopt;
    }
    // This board is told the picture's size, so it can take one that is smaller than its region.
    const PictureView picture = ExpandsShots() ? CoveringPicture() : m_Shown.Picture();
    if (!picture) {
        return std::nullopt;
    }
    const CRegionInfo& info = m_Placement.Stored();
    const ChangeFlags changes = std::exchange(m_Shown.Changes(), ChangeFlags::All(false));
    // Only the sign tells the board that the lines run backwards from the first; without it, it would read past the
    // shot.
    const auto lineBytes = static_cast<LONG>(picture.Bytes(picture.m_nShotDX));
    return CRenderRegionInfo{.FifoId = m_FifoId,
                             .z = info.z,
                             .x0 = info.x0,
                             .y0 = info.y0,
                             .x1 = info.x1,
                             .y1 = info.y1,
                             .Alfa0 = m_Shown.Alfas()[0],
                             .Alfa1 = m_Shown.Alfas()[1],
                             .Changed = redraw || changes.m_bChanged ? 1 : 0,
                             .ShotChanged = redraw || changes.m_bPictureChanged ? 1 : 0,
                             .AlfaChanged = redraw || changes.m_bAlfaChanged ? 1 : 0,
                             .DataType = picture.m_nShotDataType,
                             .dx = picture.m_nShotDX,
                             .dy = picture.m_nShotDY,
                             .cb = picture.m_nShotBytes,
                             .LineBytes = picture.m_nFieldStride < 0 ? -lineBytes : lineBytes,
                             .Reserved = 0,
                             .Field0 = picture.m_pField0};
}

// Whoever takes the picture for the region's size must never read past a smaller shot. So even when the board has
// switched expansion off, such a shot is padded, in the corner where it would have been read.
PictureView CRegion::PictureFor(Size size, bool asBgra) {
    if (m_Shown.Picture().Holds(size) && !asBgra) {
        return m_Shown.Picture();
    }
    return m_Shown.ExpandShotToRegion(m_Target.image, size, ExpandsShots() ? Anchor::kCentre : Anchor::kTopLeft);
}

bool CRegion::ExpandsShots() const {
    return !m_Target.properties.IsOn(ZelServerTargetProperty_NoShotExpansion);
}

}  // namespace zeltv
