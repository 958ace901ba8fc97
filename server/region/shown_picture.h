#pragma once

#include <optional>
#include <utility>

#include "server/region/picture_expansion.h"
#include "server/region/region_placement.h"
#include "server/region/shot_queue.h"

namespace zeltv {

// What has changed in a region since a frame last took it.
struct ChangeFlags {
    bool m_bAlfaChanged = true;
    bool m_bPictureChanged = true;
    bool m_bChanged = true;

    static ChangeFlags All(bool changed) { return {changed, changed, changed}; }
};

// What the target's settings mean for one region's next shot.
struct IntakeRules {
    bool upperFirst;
    bool dimmed;     // A target for background output shows its other regions only faintly.
    bool invisible;  // A target for sound alone shows nothing.
};

// The picture that a region shows at its local shot, with the alpha of each field. The pixels stay in the shot queue or
// with the board; only an expanded copy is its own. Guarded by the target's lock.
class CShownPicture {
public:
    // Shows the newest shot that is due. Answers whether the region is behind, so that its next shot is worth a wait.
    bool ReadNextShot(CShotQueue& queue, CRegionPlacement& placement, const IntakeRules& rules);

    // For a picture from the board: its alpha comes first, since that decides whether the picture is wanted at all.
    void BeginHeldPicture(CRegionPlacement& placement, bool upperFirst);
    void ShowHeldPicture(const PictureView& picture, int64_t localShot);
    void ShowHidden();

    // Until the next shot is read.
    void ShowNothing() { m_Picture = {}; }
    // Steps that a frame passed over showed this shot last, the last of them at this local shot.
    void NotePassedShot(int64_t shotNumber, int64_t localShot);
    // The memory of the shown shot may be reused from now on.
    void OnShotPopped();
    // Its memory, for the caller to free.
    CExpansionBuffer TakeBuffers() { return std::exchange(m_Expansion, {}); }

    // As it came; it may be smaller than its region.
    const PictureView& Picture() const { return m_Picture; }
    PictureView ExpandShotToRegion(const ImageComponents& image, Size size, Anchor anchor);

    const FieldAlfas& Alfas() const { return m_nFieldAlfa; }
    // The second field in time, while a late picture is shown as its last half.
    const std::optional<LONG>& LateField() const { return m_nLateField; }
    int64_t ShownShot() const { return m_nShownShot; }
    uint64_t PictureAge() const { return m_nPictureAge; }
    ChangeFlags& Changes() { return m_Changes; }

    // A picture that stands still would flicker between its two fields, so once it is overtaken, or while its region
    // stands, this one is shown as the later field alone.
    static bool IsHalvedWhenLate(const CTitleShotInfoEx& info, const CRegionPlacement& placement) {
        return info.ShowLastFullShot == 0 && placement.Stored().ShowLastHalfShot != 0;
    }

private:
    FieldAlfas StepAlfa(CRegionPlacement& placement, const IntakeRules& rules);
    void Show(const QueuedShot& shot, int64_t localShot, FieldAlfas& alfas);
    void NoteChanges(LONG sequence, const std::optional<LONG>& lateField, const FieldAlfas& alfas);

    static constexpr LONG kNoSequence = -1;

    PictureView m_Picture;
    CExpansionBuffer m_Expansion;
    FieldAlfas m_nFieldAlfa{kOpaque, kOpaque};
    std::optional<LONG> m_nLateField;
    int64_t m_nShownShot = -1;
    uint64_t m_nPictureAge = 0;
    LONG m_nShownSequence = kNoSequence;
    ChangeFlags m_Changes;
};

}  // namespace zeltv
