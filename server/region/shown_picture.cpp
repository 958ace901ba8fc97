/*
 * Decides what a region shows at its local shot. ReadNextShot takes a shot from the queue, steps
 * the fade, sets the picture and notes what changed; a picture from the board goes through
 * BeginHeldPicture and then ShowHeldPicture. Changes pile up in m_Changes, and the expanded copy
 * is forgotten whenever the picture behind it may differ.
 */
#include "server/region/shown_picture.h"

#include <algorithm>

namespace zeltv {

bool CShownPicture::ReadNextShot(CShotQueue& queue, CRegionPlacement& placement, const IntakeRules& rules) {
    const int64_t localShot = placement.LocalShot();
    const bool running = placement.IsRunning();
    // A standing region just looks at the front, so its queue does not move on.
    const QueueFront front = running ? queue.DropOvertaken(localShot) : queue.Front();
    ShowNothing();
    if (front.popped) {
        OnShotPopped();
    }
    if (!front.shot) {
        // The fade moves on before the step finds what lies behind the front.
        if (front.blocked) {
            StepAlfa(placement, rules);
        }
        // An empty queue counts as readable, so a running region waits for its next shot; behind a
        // malformed entry it does not.
        return running && front.readable;
    }

    const CTitleShotInfoEx& info = front.shot->info;
    // Stepped before the shot is known to be due, so the fade keeps time even while nothing is
    // shown.
    FieldAlfas alfas = StepAlfa(placement, rules);
    const bool due = info.ShotNumber <= localShot;
    if (due) {
        Show(*front.shot, localShot, alfas);
    }

    const bool overdue = info.ShotNumber < localShot;
    const bool late = IsHalvedWhenLate(info, placement) && (overdue || !running);
    // With the upper field first, field 1 is the later one, otherwise field 0.
    NoteChanges(due ? info.SequenceNumber : kNoSequence,
                late ? std::optional<LONG>(rules.upperFirst ? 1 : 0) : std::nullopt, alfas);
    // At local shot 10 with shot 9 alone in the queue, the region is behind. With a second entry
    // queued the next shot is already there, so no wait is needed.
    return running && overdue && front.queued == 1;
}

void CShownPicture::BeginHeldPicture(CRegionPlacement& placement, bool upperFirst) {
    ShowHidden();
    // Steps the placement directly, so the dimmed and invisible rules play no part here.
    m_nFieldAlfa = placement.StepAlfa(upperFirst, m_Changes.m_bAlfaChanged);
    m_Changes.m_bPictureChanged = true;
    m_Changes.m_bChanged = true;
    m_Expansion.ForgetPicture();
}

void CShownPicture::ShowHeldPicture(const PictureView& picture, int64_t localShot) {
    m_Picture = picture;
    m_nShownShot = localShot;
}

void CShownPicture::NotePassedShot(int64_t shotNumber, int64_t localShot) {
    m_nShownShot = shotNumber;
    // Shot 17 still shown at local shot 20 has an age of 3.
    m_nPictureAge = localShot - shotNumber;
}

void CShownPicture::ShowHidden() {
    ShowNothing();
    m_nPictureAge = 0;
    m_nLateField.reset();
    m_nFieldAlfa = {};
}

void CShownPicture::OnShotPopped() {
    ShowNothing();
    m_Expansion.ForgetPicture();
    m_Changes.m_bPictureChanged = true;
}

PictureView CShownPicture::ExpandShotToRegion(const ImageComponents& image, Size size, Anchor anchor) {
    return m_Picture ? m_Expansion.ExpandShotToRegion(image, m_Picture, size, anchor) : PictureView{};
}

FieldAlfas CShownPicture::StepAlfa(CRegionPlacement& placement, const IntakeRules& rules) {
    if (!placement.IsRunning()) {
        return {placement.Stored().alfa, placement.Stored().alfa};
    }
    const FieldAlfas alfas = placement.StepAlfa(rules.upperFirst, m_Changes.m_bAlfaChanged);
    // Tested after the step, so the fade moves on although nothing is visible.
    if (rules.invisible) {
        return {};
    }
    // Alphas of 200 and 200 become 50 and 25.
    return rules.dimmed ? FieldAlfas{alfas[0] / 4, alfas[1] / 8} : alfas;
}

void CShownPicture::Show(const QueuedShot& shot, int64_t localShot, FieldAlfas& alfas) {
    m_Picture = PictureView::OfLines(shot.data, shot.cb, {shot.info.dx, shot.info.dy}, shot.info.DataType);
    m_nShownShot = shot.info.ShotNumber;
    m_nPictureAge = localShot - m_nShownShot;
    for (LONG& alfa : alfas) {
        // The shot's alpha scales the region's: half of kOpaque halves it, and a negative one
        // counts as 0. The caller's array is changed, so NoteChanges compares the final values.
        alfa = std::clamp<LONG>(shot.info.alfa, 0, kOpaque) * alfa / kOpaque;
    }
}

void CShownPicture::NoteChanges(LONG sequence, const std::optional<LONG>& lateField, const FieldAlfas& alfas) {
    if (sequence != m_nShownSequence) {
        m_Expansion.ForgetPicture();
    }
    // Only ever sets the flag, so a change survives further steps until the flags are reset.
    m_Changes.m_bPictureChanged |= sequence != m_nShownSequence || lateField != m_nLateField;
    // The target's properties, too, can change the alpha of a picture that stands still.
    m_Changes.m_bAlfaChanged |= !m_Changes.m_bPictureChanged && alfas != m_nFieldAlfa;
    m_Changes.m_bChanged = m_Changes.m_bPictureChanged || m_Changes.m_bAlfaChanged;
    m_nShownSequence = sequence;
    m_nLateField = lateField;
    m_nFieldAlfa = alfas;
}

}  // namespace zeltv
