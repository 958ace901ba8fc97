#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "server/composition/geometry.h"
#include "server/target/target_properties.h"

namespace zeltv {

using FieldAlfas = std::array<LONG, kFieldCount>;

// A fade between two local shots.
struct AlfaTransition {
    int64_t m_nAlfaStartShot = 0;
    int64_t m_nAlfaEndShot = -1;
    LONG m_nAlfaStart = 0;
    LONG m_nAlfaEnd = 0;

    bool IsSet() const { return m_nAlfaStartShot <= m_nAlfaEndShot; }
    void Cancel() { m_nAlfaStartShot = m_nAlfaEndShot + 1; }
};

// An activation that waits for its global shot.
struct PendingActivation {
    int64_t m_nActivationShot;
    LONG m_bPendingActive;
    LONG m_bPendingRunning;
};

// Where a region is, how transparent, whether it is active and running, and its own shot counter. Guarded by the
// target's lock; the two flags may also be read without it.
class CRegionPlacement {
public:
    // The fields of a request whose values no region of this target can take.
    static ULONG InvalidFields(const CRegionInfo& request, Size frame, const CTargetProperties& properties);

    void Apply(ULONG fields, const CRegionInfo& request);

    // As clients see it, without the global shot.
    CRegionInfo Info() const;
    // As it was last set: CurrShot is the shot that the counter was last moved to.
    const CRegionInfo& Stored() const { return m_RegionInfo; }
    Rect Bounds() const { return {m_RegionInfo.x0, m_RegionInfo.y0, m_RegionInfo.x1, m_RegionInfo.y1}; }
    const AlfaTransition& Transition() const { return m_Transition; }

    // The alpha of both fields at the local shot. It moves a fade on, and tells whether that changed anything.
    FieldAlfas StepAlfa(bool upperFirst, bool& changed);

    // The flags read back as they were given.
    LONG Active() const { return m_bActive; }
    LONG Running() const { return m_bRunning; }
    bool IsActive() const { return m_bActive != 0; }
    bool IsRunning() const { return m_bRunning != 0; }
    bool IsPlaying() const { return IsActive() && IsRunning(); }
    void SetActive(LONG active, LONG running);

    void SetPending(const std::optional<PendingActivation>& pending) { m_Pending = pending; }
    const std::optional<PendingActivation>& Pending() const { return m_Pending; }

    int64_t LocalShot() const { return m_nLocalShot; }
    void RebaseLocalShot(int64_t shot);
    void AdvanceLocalShot(LONG shots) { m_nLocalShot += IsRunning() ? shots : 0; }

private:
    void StartTransition(const CRegionInfo& request);

    CRegionInfo m_RegionInfo{};
    AlfaTransition m_Transition;
    std::atomic<LONG> m_bActive = 0;
    std::atomic<LONG> m_bRunning = 0;
    std::optional<PendingActivation> m_Pending;
    int64_t m_nLocalShot = 0;
};

}  // namespace zeltv
