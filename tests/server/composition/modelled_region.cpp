/*
 * Sends each request to a real region and repeats its effect in plain variables, so that a test
 * can compare what is drawn with what Expected returns. Time is a local shot count that starts at
 * 0 and moves on in PassShot while the region runs. PassShot has to be called once for each shot
 * of the target, after the requests meant for that shot, and Expected then describes the result
 * until the next call.
 */
#include "tests/server/composition/modelled_region.h"

namespace zeltest {

ModelledRegion::ModelledRegion(const Client& client, const Rect& rect, LONG z)
    : m_Region(client.AddRegion(rect, z)), m_Rect(rect), m_nDepth(z) {}

void ModelledRegion::Place(const Rect& rect) {
    m_Region.Place(rect);
    m_Rect = rect;
}

void ModelledRegion::SetDepth(LONG z) {
    m_Region.SetDepth(z);
    m_nDepth = z;
}

void ModelledRegion::SetAlpha(LONG alpha) {
    m_Region.SetAlpha(alpha);
    m_nAlpha = alpha;
    m_Fade.reset();
}

void ModelledRegion::Fade(LONG toAlpha, LONG delay, LONG length) {
    // The real region takes times relative to now as negative numbers, while the model keeps
    // absolute ones. At local shot 10, a delay of 3 and a length of 5 become -3 and -8 for the
    // region, and 13 and 18 here.
    m_Region.Fade(toAlpha, -delay, -delay - length);
    m_Fade = {m_nAlpha, toAlpha, m_nLocalShot + delay, m_nLocalShot + delay + length};
}

void ModelledRegion::ShowLateShotsByHalf(bool byHalf) {
    m_Region.ShowLateShotsByHalf(byHalf);
    m_bLateByHalf = byHalf;
}

void ModelledRegion::SetActive(bool active, bool running) {
    Require(m_Region->SetActive(active, running, 0), "SetActive");
    m_bActive = active;
    m_bRunning = running;
}

void ModelledRegion::Show(const Picture& picture, LONG delay, Shot shot) {
    // Replaces any number the caller has set. The queue is not sorted, and Flush and PassShot work
    // from its front, so shots are expected in the order of their numbers.
    shot.number = m_nLocalShot + delay;
    m_Region.Show(picture, shot);
    m_Queue.push_back({picture, shot});
}

void ModelledRegion::Flush(LONG delay) {
    Require(m_Region->FlushShots(m_nLocalShot + delay), "FlushShots");
    // The shot due exactly at the limit stays: at local shot 10 with a delay of 2, number 11 goes
    // and 12 is kept.
    while (!m_Queue.empty() && *m_Queue.front().shot.number < m_nLocalShot + delay) {
        m_Queue.pop_front();
    }
}

void ModelledRegion::PassShot(bool upperFirst) {
    m_Shown.reset();
    if (m_bActive && !m_Queue.empty()) {
        const std::array<int, 2> alphas = m_bRunning ? PassFade(upperFirst) : std::array<int, 2>{m_nAlpha, m_nAlpha};
        // Drops a shot only when its successor is due too, so the last picture stays up. At local
        // shot 5, numbers 2, 4 and 7 leave 4 in front.
        while (m_bRunning && m_Queue.size() > 1 && *m_Queue[1].shot.number <= m_nLocalShot) {
            m_Queue.pop_front();
        }
        const auto& [picture, shot] = m_Queue.front();
        if (*shot.number <= m_nLocalShot) {
            m_Shown = {Centred(picture, m_Rect.Width(), m_Rect.Height()),
                       m_Rect.x0,
                       m_Rect.y0,
                       {alphas[0] * shot.alpha / 255, alphas[1] * shot.alpha / 255}};
        }
        // A shot is late once its number has passed, and a paused region counts as late at once.
        // The field that comes second in time is then the one to be doubled.
        const bool late = m_bLateByHalf && !shot.wholeWhenLate && (!m_bRunning || *shot.number < m_nLocalShot);
        m_nLateField = late ? std::optional(upperFirst ? 1 : 0) : std::nullopt;
    }
    m_nLocalShot += m_bRunning ? 1 : 0;
}

std::array<int, 2> ModelledRegion::PassFade(bool upperFirst) {
    // Comes before the division below: a fade of length 0 ends here, so past this point the length
    // is at least 1.
    if (m_Fade && m_nLocalShot >= m_Fade->toShot) {
        m_nAlpha = m_Fade->toAlpha;
        m_Fade.reset();
    }
    if (!m_Fade || m_nLocalShot < m_Fade->fromShot) {
        return {m_nAlpha, m_nAlpha};
    }
    const auto alphaOfField = [&](int field) -> int {
        // Counts in half shots, as the second field lies half a shot later. From 255 to 55 over 10
        // shots, the first shot gives 255 and 255 - 200 / 20 = 245 with the upper field first.
        const LONG halfShots = 2 * (m_nLocalShot - m_Fade->fromShot) + (upperFirst ? field : 1 - field);
        return m_Fade->fromAlpha +
               halfShots * (m_Fade->toAlpha - m_Fade->fromAlpha) / (2 * (m_Fade->toShot - m_Fade->fromShot));
    };
    // A paused region, or a fade that replaces this one, goes on from the alpha of field 0.
    m_nAlpha = alphaOfField(0);
    return {alphaOfField(0), alphaOfField(1)};
}

std::optional<Layer> ModelledRegion::Expected(bool withLateField) const {
    std::optional<Layer> layer = m_Shown;
    if (layer && withLateField && m_nLateField) {
        layer->picture = FieldDoubled(layer->picture, *m_nLateField);
    }
    return layer;
}

}  // namespace zeltest
