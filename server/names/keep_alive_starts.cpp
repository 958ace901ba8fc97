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

// Only the first shot may find starts listed under shots before it. Of several shots, the latest one's starts are
// those that fall due, and the others have been dealt with.
CKeepAliveStarts::RecordPtr CKeepAliveStarts::BeginShot(int64_t globalShot) {
    m_nShotBefore = m_nShot;
    m_nShot = globalShot;
    LetGoOfThosePassed();
    const auto [newest, shot] = NewestOfLatestShot(m_nShot);
    m_nShotBefore = newest ? std::max(m_nShotBefore, shot - 1) : m_nShotBefore;
    return newest;
}

// The others have been dealt with once the shots have passed.
CKeepAliveStarts::RecordPtr CKeepAliveStarts::PassOver(int64_t endShot) {
    m_nShotBefore = m_nShot;
    RecordPtr inForce = NewestOfLatestShot(endShot - 1).first;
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

std::pair<CKeepAliveStarts::RecordPtr, int64_t> CKeepAliveStarts::NewestOfLatestShot(int64_t lastShot) const {
    const auto after = m_Starts.lower_bound({lastShot + 1, 0});
    if (after == m_Starts.begin() || std::prev(after)->first.first <= m_nShotBefore) {
        return {nullptr, 0};
    }
    return {std::prev(after)->second, std::prev(after)->first.first};
}

void CKeepAliveStarts::LetGoOfThosePassed() {
    for (int left = kLettingGoPerShot; left > 0 && !m_Starts.empty() && m_Starts.begin()->first.first <= m_nShotBefore;
         --left) {
        m_Starts.begin()->second->KeepAlive().m_nKeepAliveStartShot = 0;
        m_Starts.erase(m_Starts.begin());
    }
}

}  // namespace zeltv
