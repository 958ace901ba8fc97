/*
 * Checks and applies requests for a region's rectangle, depth, alpha and shot counter, and runs
 * its alpha fades. InvalidFields reports bad values as a mask of fields, while Apply writes the
 * fields it is told to without checking them. StartTransition turns a fade into absolute local
 * shots, and StepAlfa derives the alpha of both picture fields from the local shot, so a fade
 * moves only as that counter does.
 */
#include "server/region/region_placement.h"

#include <algorithm>

namespace zeltv {
namespace {

// The span may be empty, and an alignment of 0 counts as 1, which avoids a division by zero. With
// alignments 2 and 8, 2 to 18 passes, while 3 to 19 fails on its start.
bool IsValidSpan(LONG from, LONG to, LONG limit, LONG startAlignment, LONG sizeAlignment) {
    return 0 <= from && from <= to && to <= limit && from % std::max<LONG>(startAlignment, 1) == 0 &&
           (to - from) % std::max<LONG>(sizeAlignment, 1) == 0;
}

bool IsValidAlfa(LONG alfa) {
    return alfa >= 0 && alfa <= kOpaque;
}

}  // namespace

ULONG CRegionPlacement::InvalidFields(const CRegionInfo& request, Size frame, const CTargetProperties& properties) {
    const bool fits =
        IsValidSpan(request.x0, request.x1, frame.width, properties.Get(ZelServerTargetProperty_AlignmentX),
                    properties.Get(ZelServerTargetProperty_AlignmentDX)) &&
        IsValidSpan(request.y0, request.y1, frame.height, properties.Get(ZelServerTargetProperty_AlignmentY),
                    properties.Get(ZelServerTargetProperty_AlignmentDY));
    ULONG invalid = 0;
    if (!fits) {
        invalid |= ZelTRG_XYPosition;
    }
    if (!IsValidAlfa(request.alfa)) {
        invalid |= ZelTRG_Alfa;
    }
    if (!IsValidAlfa(request.ToAlfa)) {
        invalid |= ZelTRG_ToAlfa;
    }
    return invalid;
}

void CRegionPlacement::Apply(ULONG fields, const CRegionInfo& request) {
    if ((fields & ZelTRG_XYPosition) != 0) {
        m_RegionInfo.x0 = request.x0;
        m_RegionInfo.y0 = request.y0;
        m_RegionInfo.x1 = request.x1;
        m_RegionInfo.y1 = request.y1;
    }
    if ((fields & ZelTRG_ZOrder) != 0) {
        m_RegionInfo.z = request.z;
    }
    if ((fields & ZelTRG_Alfa) != 0) {
        m_RegionInfo.alfa = request.alfa;
        // A fade left running would overwrite this alpha at a later StepAlfa.
        m_Transition.Cancel();
    }
    if ((fields & ZelTRG_CurrShot) != 0) {
        RebaseLocalShot(request.CurrShot);
    }
    // After those two, because a fade starts from the new alpha and counts from the new shot.
    if ((fields & ZelTRG_ToAlfa) != 0) {
        StartTransition(request);
    }
    if ((fields & ZelTRG_ShowLastHalfShot) != 0) {
        m_RegionInfo.ShowLastHalfShot = request.ShowLastHalfShot;
    }
}

CRegionInfo CRegionPlacement::Info() const {
    CRegionInfo info = m_RegionInfo;
    // AdvanceLocalShot moves only m_nLocalShot, so the stored CurrShot may lag behind it.
    info.CurrShot = static_cast<LONG>(m_nLocalShot);
    return info;
}

FieldAlfas CRegionPlacement::StepAlfa(bool upperFirst, bool& changed) {
    const LONG before = m_RegionInfo.alfa;
    if (!m_Transition.IsSet() || m_nLocalShot < m_Transition.m_nAlfaStartShot) {
        return {before, before};
    }

    FieldAlfas alfas{m_Transition.m_nAlfaEnd, m_Transition.m_nAlfaEnd};
    // From the end shot on, both fields get the exact end value. Before it, the fade spans at
    // least one shot, so allHalfShots below is never 0.
    if (m_nLocalShot >= m_Transition.m_nAlfaEndShot) {
        m_Transition.Cancel();
    } else {
        // The field that is shown second gets the alpha of half a shot later.
        const int64_t halfShots = 2 * (m_nLocalShot - m_Transition.m_nAlfaStartShot);
        const int64_t allHalfShots = 2 * (m_Transition.m_nAlfaEndShot - m_Transition.m_nAlfaStartShot);
        const int64_t range = m_Transition.m_nAlfaEnd - m_Transition.m_nAlfaStart;
        // In a fade from 0 at shot 10 to 100 at shot 14, shot 11 gives 2 * 100 / 8 = 25 first and
        // 3 * 100 / 8 = 37 second. Counting from the start value keeps rounding errors from adding
        // up.
        const auto first = static_cast<LONG>(m_Transition.m_nAlfaStart + halfShots * range / allHalfShots);
        const auto second = static_cast<LONG>(m_Transition.m_nAlfaStart + (halfShots + 1) * range / allHalfShots);
        alfas = upperFirst ? FieldAlfas{first, second} : FieldAlfas{second, first};
    }
    changed |= alfas != FieldAlfas{before, before};
    m_RegionInfo.alfa = alfas[0];
    return alfas;
}

void CRegionPlacement::SetActive(LONG active, LONG running) {
    m_bActive = active;
    m_bRunning = running;
}

// A fade keeps its own shots, so moving the counter to its end or beyond finishes it at the next
// StepAlfa.
void CRegionPlacement::RebaseLocalShot(int64_t shot) {
    m_nLocalShot = shot;
    m_RegionInfo.CurrShot = static_cast<LONG>(shot);
}

void CRegionPlacement::StartTransition(const CRegionInfo& request) {
    // A positive number is a local shot; any other counts shots from now.
    const auto localShotOf = [&](LONG shot) { return shot > 0 ? shot : m_nLocalShot - shot; };
    // At local shot 100, a FromAlfaShot of 0 gives 100 and a ToAlfaShot of -25 gives 125. An end
    // before the start leaves no fade set.
    m_Transition = {localShotOf(request.FromAlfaShot), localShotOf(request.ToAlfaShot), m_RegionInfo.alfa,
                    request.ToAlfa};
    m_RegionInfo.ToAlfa = request.ToAlfa;
    m_RegionInfo.FromAlfaShot = static_cast<LONG>(m_Transition.m_nAlfaStartShot);
    m_RegionInfo.ToAlfaShot = static_cast<LONG>(m_Transition.m_nAlfaEndShot);
}

}  // namespace zeltv
