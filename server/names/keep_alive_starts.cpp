#include "server/names/keep_alive_starts.h"

#include <algorithm>
#include <iterator>

#include "server/names/named_region.h"

namespace zeltv {
namespace {

// Enough that a hundred thousand names leave within a minute, and few enough to cost a shot nothing.
constexpr int kLettingGoPerShot = 64;

}  // namespace

// The record keeps the shot under which it is listed. It is to be inserted before the former is erased, so that a
// failure leaves it as it was.
void CKeepAliveStarts::Set(CNamedRegionSavedState& record, int64_t shot) {
    int64_t& start = record.KeepAlive().m_nKeepAliveStartShot;
    const int64_t listed = shot != 0 ? std::max(shot, m_nShot + 1) : 0;
    if (listed != 0) {
        m_Starts.try_emplace({listed, record.Order()}, record.shared_from_this());
    }
    if (start != 0 && start != listed) {
        m_Starts.erase({start, record.Order()});
    }
    start = listed;
}

// Those that fall due at this shot may be listed under any shot since the last one begun, if the frame passed over
// shots.
CKeepAliveStarts::RecordPtr CKeepAliveStarts::BeginShot(int64_t globalShot) {
    m_nShotBefore = m_nShot;
    m_nShot = globalShot;
    LetGoOfThosePassed();
    RecordPtr newest;
    for (auto next = m_Starts.lower_bound({m_nShotBefore + 1, 0});
         next != m_Starts.end() && next->first.first <= m_nShot;) {
        const auto afterShot = m_Starts.lower_bound({next->first.first + 1, 0});
        const RecordPtr& newestOfShot = std::prev(afterShot)->second;
        if (!newest || newestOfShot->Order() > newest->Order()) {
            newest = newestOfShot;
        }
        next = afterShot;
    }
    return newest;
}

bool CKeepAliveStarts::FallsDue(const CNamedRegionSavedState& record) const {
    const int64_t start = record.KeepAlive().m_nKeepAliveStartShot;
    return start != 0 && start > m_nShotBefore && start <= m_nShot;
}

void CKeepAliveStarts::Clear() {
    m_Starts.clear();
}

void CKeepAliveStarts::LetGoOfThosePassed() {
    for (int left = kLettingGoPerShot; left > 0 && !m_Starts.empty() && m_Starts.begin()->first.first <= m_nShotBefore;
         --left) {
        m_Starts.begin()->second->KeepAlive().m_nKeepAliveStartShot = 0;
        m_Starts.erase(m_Starts.begin());
    }
}

}  // namespace zeltv
