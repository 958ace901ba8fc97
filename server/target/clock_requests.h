/*
 * Joins two interfaces in one class that forwards to a CShotClock and keeps no times itself. Their
 * getters share names and differ in parameter types, so ULONG pointers select the short form and
 * ULONGLONG pointers the long one.
 */
#pragma once

#include "interfaces/title_interfaces.h"
#include "server/target/shot_clock.h"

namespace zeltv {

// The target's methods on its shot clock, in their 32-bit and 64-bit forms. None takes the target's lock.
class CClockRequests : public IZelTitleServerTargetTimes, public IZelTitleServerTargetTimesEx {
public:
    explicit CClockRequests(CShotClock& clock) : m_Clock(clock) {}

    STDMETHODIMP GetTargetAnchorTimes(ULONG* pGlobalShot, ULONG* pSystemTimeInMs) override;
    STDMETHODIMP GetTargetTimes(ULONG* pRenderGlobalShot, ULONG* pShowGlobalShot) override;

    STDMETHODIMP SetTargetAnchorTimes(ULONGLONG ShowGlobalShot, LONG SystemTimeInMs, ULONGLONG SystemTimeAsFileTime,
                                      ULONGLONG PerformanceCounterIn100ns) override;
    STDMETHODIMP GetTargetAnchorTimes(ULONGLONG* pShowGlobalShot, ULONG* pSystemTimeInMs,
                                      ULONGLONG* pSystemTimeAsFileTime, ULONGLONG* pPerformanceCounterIn100ns) override;
    STDMETHODIMP AdvanceShotsEx(ULONGLONG RenderGlobalShot, ULONGLONG ShowGlobalShot) override;
    STDMETHODIMP GetTargetTimes(ULONGLONG* pRenderGlobalShot, ULONGLONG* pShowGlobalShot) override;

private:
    // Only a reference: the clock has to outlive this object, and changes made elsewhere show in
    // the next answer.
    CShotClock& m_Clock;
};

}  // namespace zeltv
