/*
 * Keeps keys sorted by text, taking additions and removals first as notes and applying them at the
 * next search or call to TakeNotes. Two locks divide the work, one for the sorted set and one for
 * the notes.
 */
#include "server/names/key_index.h"

#include <algorithm>

namespace zeltv {

// Alone in a set of its own, the key is compared with nothing.
void CKeyIndex::NoteArrival(const NamePtr& key) {
    Keys single;
    single.insert(key);
    Keys::node_type node = single.extract(single.begin());
    // Taken only once the node is allocated, to keep the hold short.
    const std::lock_guard notes(m_NotesLock);
    m_Arrivals.push_back(std::move(node));
}

void CKeyIndex::NoteDepartures(std::span<const NamePtr> keys) {
    const std::lock_guard notes(m_NotesLock);
    m_Departures.insert(m_Departures.end(), keys.begin(), keys.end());
}

std::vector<NamePtr> CKeyIndex::Find(std::wstring_view text, bool exact) {
    const std::lock_guard lock(m_Lock);
    TakeNotesLocked();
    std::vector<NamePtr> found;
    const auto last = exact ? m_Keys.upper_bound(text) : m_Keys.end();
    // Keys with a common beginning stand together from lower_bound on: among "aa", "ab", "abc" and
    // "b", the text "ab" finds "ab" and "abc", or only "ab" if exact.
    for (auto next = m_Keys.lower_bound(text); next != last && (*next)->Text().starts_with(text); ++next) {
        found.push_back(*next);
    }
    return found;
}

void CKeyIndex::TakeNotes() {
    const std::lock_guard lock(m_Lock);
    TakeNotesLocked();
}

void CKeyIndex::Clear() {
    const std::lock_guard lock(m_Lock);
    // Taken after m_Lock, as in TakeNotesLocked; the opposite order could deadlock.
    const std::lock_guard notes(m_NotesLock);
    m_Arrivals.clear();
    m_Departures.clear();
    m_Keys.clear();
}

// The arrivals first, since a key may leave in the same notes as it came. Neither step can fail.
void CKeyIndex::TakeNotesLocked() {
    std::vector<Keys::node_type> arrivals;
    std::vector<NamePtr> departures;
    {
        const std::lock_guard notes(m_NotesLock);
        arrivals.swap(m_Arrivals);
        departures.swap(m_Departures);
    }
    for (Keys::node_type& arrival : arrivals) {
        m_Keys.insert(std::move(arrival));
    }
    for (const NamePtr& key : departures) {
        // Several keys may have the same text, so the very key that left is sought among them.
        const auto [first, last] = m_Keys.equal_range(key->Text());
        if (const auto listed = std::find(first, last, key); listed != last) {
            m_Keys.erase(listed);
        }
    }
}

}  // namespace zeltv
