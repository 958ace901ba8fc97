#pragma once

#include <deque>
#include <optional>

#include "tests/support/scene.h"

namespace zeltest {

// A real region, with a plain model beside it that is told of every request and says what the region should show.
class ModelledRegion {
public:
    ModelledRegion(const Client& client, const Rect& rect, LONG z);

    void Place(const Rect& rect);
    void SetDepth(LONG z);
    void SetAlpha(LONG alpha);
    void Fade(LONG toAlpha, LONG delay, LONG length);
    void ShowLateShotsByHalf(bool byHalf);
    void SetActive(bool active, bool running);
    // The shot is due this many shots from now, or overdue.
    void Show(const Picture& picture, LONG delay, Shot shot);
    void Flush(LONG delay);

    void PassShot(bool upperFirst);
    // The region list cannot tell a board of a late field.
    std::optional<Layer> Expected(bool withLateField) const;

    const Rect& Bounds() const { return m_Rect; }
    LONG Depth() const { return m_nDepth; }
    size_t QueuedShots() const { return m_Queue.size(); }

private:
    struct QueuedShot {
        Picture picture;
        Shot shot;
    };

    struct Transition {
        LONG fromAlpha, toAlpha, fromShot, toShot;
    };

    std::array<int, 2> PassFade(bool upperFirst);

    Region m_Region;
    Rect m_Rect;
    LONG m_nDepth;
    LONG m_nAlpha = 255;
    LONG m_nLocalShot = 0;
    bool m_bActive = true;
    bool m_bRunning = true;
    bool m_bLateByHalf = false;
    std::optional<Transition> m_Fade;
    std::deque<QueuedShot> m_Queue;
    std::optional<Layer> m_Shown;
    std::optional<int> m_nLateField;
};

}  // namespace zeltest
