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

// Only the first shot may find starts listed under shots before it, as the clock passes over what elapses before the
// first frame: a visit would find them all due at once, and the newest would have it.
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

// The others have been dealt with once the shots have passed.
CKeepAliveStarts::RecordPtr CKeepAliveStarts::PassOver(int64_t endShot) {
    m_nShotBefore = m_nShot;
    RecordPtr inForce = NewestOfLatestShot(endShot - 1);
    m_nShot = std::max(m_nShot, endShot - 1);
    return inForce;
}

bool CKeepAliveStarts::FallsDue(const CNamedRegionSavedState& record) const {
    const int64_t start = record.KeepAlive().m_nKeepAliveStartShot;
    return start != 0 && start > m_nShotBefore && start <= m_nShot;
}

void CKeepAliveStarts::Clear() {
    m_Starts.clear();
}

CKeepAliveStarts::RecordPtr CKeepAliveStarts::NewestOfLatestShot(int64_t lastShot) const {
    const auto after = m_Starts.lower_bound({lastShot + 1, 0});
    return after != m_Starts.begin() && std::prev(after)->first.first > m_nShotBefore ? std::prev(after)->second
                                                                                      : nullptr;
}

void CKeepAliveStarts::LetGoOfThosePassed() {
    for (int left = kLettingGoPerShot; left > 0 && !m_Starts.empty() && m_Starts.begin()->first.first <= m_nShotBefore;
         --left) {
        m_Starts.begin()->second->KeepAlive().m_nKeepAliveStartShot = 0;
        m_Starts.erase(m_Starts.begin());
    }
}

}  // namespace zeltv
