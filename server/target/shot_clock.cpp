/*
 * Keeps the current global shot, the number of shots pending and the times told to clients.
 * Reports add to the pending shots; a pass takes its number from BeginPass and hands shots back
 * through FinishShots as done. Changes are made under m_TimesLock.
 */
#include "server/target/shot_clock.h"

#include <algorithm>
#include <climits>

namespace zeltv {

void CShotClock::AdvanceShots(LONG shots) {
    const std::lock_guard lock(m_TimesLock);
    Advance(shots);
    if (m_bAutoAnchor) {
        FollowWithAnchor();
        m_Times.m_nRenderGlobalShot = m_Times.m_nAnchorGlobalShot;
        m_Times.m_nShowGlobalShot = m_Times.m_nAnchorGlobalShot;
    }
}

void CShotClock::AdvanceShotsEx(uint64_t renderGlobalShot, uint64_t showGlobalShot) {
    const std::lock_guard lock(m_TimesLock);
    // The +1 counts the render shot itself. Before the first pass, with the clock at 0, a render
    // shot of 5 gives 6 here, and Advance moves the clock to 5.
    Advance(static_cast<LONG>(renderGlobalShot - m_nGlobalShot + 1));
    m_Times.m_nRenderGlobalShot = renderGlobalShot;
    m_Times.m_nShowGlobalShot = showGlobalShot;
    if (m_bAutoAnchor) {
        FollowWithAnchor();
    }
}

void CShotClock::SetTargetAnchorTimes(uint64_t globalShot, uint32_t tickMs, uint64_t fileTime, uint64_t counter100ns) {
    const std::lock_guard lock(m_TimesLock);
    m_bAutoAnchor = false;
    m_Times.m_nAnchorGlobalShot = globalShot;
    m_Times.m_nAnchorTickMs = tickMs;
    m_Times.m_nAnchorFileTime = fileTime;
    m_Times.m_nAnchorCounter100ns = counter100ns;
}

ShotTimes CShotClock::Times() const {
    const std::lock_guard lock(m_TimesLock);
    return m_Times;
}

LONG CShotClock::BeginPass() {
    const std::lock_guard lock(m_TimesLock);
    m_bNoFrameYet = false;
    // A negative report can take the balance below zero; the pass then gets 0 shots and the debt
    // is dropped.
    m_nPendingShots = std::clamp<int64_t>(m_nPendingShots, 0, LONG_MAX);
    return static_cast<LONG>(m_nPendingShots);
}

void CShotClock::FinishShots(LONG shots) {
    const std::lock_guard lock(m_TimesLock);
    // What moves from pending to the clock leaves their sum, which the anchor uses, unchanged.
    m_nGlobalShot += shots;
    m_nPendingShots -= shots;
}

void CShotClock::Advance(LONG shots) {
    if (!m_bNoFrameYet) {
        m_nPendingShots += shots;
    } else if (shots >= 1) {
        // What elapses before the first frame is skipped, so that the first pass works off exactly one shot.
        m_nGlobalShot += shots - 1;
    }
}

// Call with m_TimesLock held, and after Advance. With the clock at 10 and 3 shots pending, the
// anchor is shot 13, tied to the system times read here.
void CShotClock::FollowWithAnchor() {
    m_Times.m_nAnchorGlobalShot = m_nGlobalShot + m_nPendingShots;
    m_Times.m_nAnchorTickMs = zel::OsGetTickCount();
    m_Times.m_nAnchorFileTime = zel::OsGetSystemTimeAsFileTime();
    m_Times.m_nAnchorCounter100ns = zel::OsGetPerformanceCounterIn100ns();
}

}  // namespace zeltv
