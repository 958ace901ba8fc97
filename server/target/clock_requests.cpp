/*
 * Answers the interface calls about shot times from what one call of Times() returns. Each getter
 * checks its pointers before it writes, so a call that fails with E_POINTER leaves the outputs
 * untouched. The two GetTargetTimes share AnswerShots, whose instances differ just in the width
 * they cast to. The setters pass their values on as they come and report S_OK.
 */
#include "server/target/clock_requests.h"

#include "framework/result.h"

namespace zeltv {
namespace {

// As ULONG, a longer shot number keeps its low 32 bits: 4294967301 comes out as 5. ULONGLONG has
// room for it.
template <class Shot>
HRESULT AnswerShots(const ShotTimes& times, Shot* pRenderGlobalShot, Shot* pShowGlobalShot) {
    if (zel::AnyNull(pRenderGlobalShot, pShowGlobalShot)) {
        return E_POINTER;
    }
    *pRenderGlobalShot = static_cast<Shot>(times.m_nRenderGlobalShot);
    *pShowGlobalShot = static_cast<Shot>(times.m_nShowGlobalShot);
    return S_OK;
}

}  // namespace

STDMETHODIMP CClockRequests::GetTargetAnchorTimes(ULONG* pGlobalShot, ULONG* pSystemTimeInMs) {
    if (zel::AnyNull(pGlobalShot, pSystemTimeInMs)) {
        return E_POINTER;
    }
    // One call serves both values, so shot and tick are not fetched from the clock at two
    // different moments.
    const ShotTimes times = m_Clock.Times();
    *pGlobalShot = static_cast<ULONG>(times.m_nAnchorGlobalShot);
    *pSystemTimeInMs = times.m_nAnchorTickMs;
    return S_OK;
}

STDMETHODIMP CClockRequests::GetTargetTimes(ULONG* pRenderGlobalShot, ULONG* pShowGlobalShot) {
    return AnswerShots(m_Clock.Times(), pRenderGlobalShot, pShowGlobalShot);
}

STDMETHODIMP CClockRequests::SetTargetAnchorTimes(ULONGLONG ShowGlobalShot, LONG SystemTimeInMs,
                                                  ULONGLONG SystemTimeAsFileTime, ULONGLONG PerformanceCounterIn100ns) {
    m_Clock.SetTargetAnchorTimes(ShowGlobalShot, SystemTimeInMs, SystemTimeAsFileTime, PerformanceCounterIn100ns);
    return S_OK;
}

STDMETHODIMP CClockRequests::GetTargetAnchorTimes(ULONGLONG* pShowGlobalShot, ULONG* pSystemTimeInMs,
                                                  ULONGLONG* pSystemTimeAsFileTime,
                                                  ULONGLONG* pPerformanceCounterIn100ns) {
    if (zel::AnyNull(pShowGlobalShot, pSystemTimeInMs, pSystemTimeAsFileTime, pPerformanceCounterIn100ns)) {
        return E_POINTER;
    }
    // The same anchor as in the 32-bit form, with the shot number uncut and the file time and
    // counter added.
    const ShotTimes times = m_Clock.Times();
    *pShowGlobalShot = times.m_nAnchorGlobalShot;
    *pSystemTimeInMs = times.m_nAnchorTickMs;
    *pSystemTimeAsFileTime = times.m_nAnchorFileTime;
    *pPerformanceCounterIn100ns = times.m_nAnchorCounter100ns;
    return S_OK;
}

STDMETHODIMP CClockRequests::AdvanceShotsEx(ULONGLONG RenderGlobalShot, ULONGLONG ShowGlobalShot) {
    m_Clock.AdvanceShotsEx(RenderGlobalShot, ShowGlobalShot);
    return S_OK;
}

STDMETHODIMP CClockRequests::GetTargetTimes(ULONGLONG* pRenderGlobalShot, ULONGLONG* pShowGlobalShot) {
    return AnswerShots(m_Clock.Times(), pRenderGlobalShot, pShowGlobalShot);
}

}  // namespace zeltv
