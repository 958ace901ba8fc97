#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "framework/os_services.h"
#include "framework/ready_mutex.h"

namespace zeltv {

// What clients are told of the clock. The anchor ties one global shot to the system's clocks.
struct ShotTimes {
    uint64_t m_nRenderGlobalShot = 0;
    uint64_t m_nShowGlobalShot = 0;
    uint64_t m_nAnchorGlobalShot = 0;
    uint32_t m_nAnchorTickMs = zel::OsGetTickCount();
    uint64_t m_nAnchorFileTime = 0;
    uint64_t m_nAnchorCounter100ns = 0;
};

// Counts the output shots: the board reports those that have elapsed, and the frame pass works them off. It has a lock
// of its own, under which no other is taken, so that neither the board's clock nor a client waits for a frame.
class CShotClock {
public:
    void AdvanceShots(LONG shots);
    void AdvanceShotsEx(uint64_t renderGlobalShot, uint64_t showGlobalShot);
    // From then on the anchor no longer follows the clock.
    void SetTargetAnchorTimes(uint64_t globalShot, uint32_t tickMs, uint64_t fileTime, uint64_t counter100ns);
    ShotTimes Times() const;

    // The number of shots that this pass works off. Those that are reported meanwhile wait for the next pass.
    LONG BeginPass();
    void FinishShots(LONG shots);

    // The shot that the pass is working on, or will take next.
    int64_t GlobalShot() const { return m_nGlobalShot; }

private:
    void Advance(LONG shots);
    void FollowWithAnchor();

    mutable zel::ReadyMutex<> m_TimesLock;
    std::atomic<int64_t> m_nGlobalShot = 0;
    int64_t m_nPendingShots = 1;
    bool m_bNoFrameYet = true;
    bool m_bAutoAnchor = true;
    ShotTimes m_Times;
};

}  // namespace zeltv
