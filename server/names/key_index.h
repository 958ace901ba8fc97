#pragma once

#include <mutex>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "framework/ready_mutex.h"
#include "server/names/region_name.h"

namespace zeltv {

// The keys of a target's names in the order of their texts, so that a deletion by prefix finds the names that it may
// delete without reading every key. Keys may be millions of characters long, so they are compared only under the
// index's own lock, and the target's lock is never taken while it is held. Under the target's lock, the keys of names
// that come and go are only noted, in a time that does not depend on them; the index takes the notes in when it is next
// searched, and frees the keys of the names that have gone.
class CKeyIndex {
public:
    // Under the target's lock. It throws std::bad_alloc.
    void NoteArrival(const NamePtr& key);
    // Under the target's lock, for keys that have arrived. It throws std::bad_alloc.
    void NoteDepartures(std::span<const NamePtr> keys);

    // Without the target's lock: the keys that begin with the text, or that are the text. They are those of the names
    // that had come by the time of the call; some may have gone since.
    std::vector<NamePtr> Find(std::wstring_view text, bool exact);
    // Without the target's lock.
    void TakeNotes();
    void Clear();

private:
    struct ByText {
        using is_transparent = void;

        bool operator()(const NamePtr& first, const NamePtr& second) const { return first->Text() < second->Text(); }
        bool operator()(const NamePtr& key, std::wstring_view text) const { return key->Text() < text; }
        bool operator()(std::wstring_view text, const NamePtr& key) const { return text < key->Text(); }
    };
    using Keys = std::multiset<NamePtr, ByText>;

    // Under m_Lock.
    void TakeNotesLocked();

    zel::ReadyMutex<> m_Lock;
    Keys m_Keys;
    // Held only to add a note or to take them all.
    zel::ReadyMutex<> m_NotesLock;
    // Made ready to join the index without a comparison or an allocation.
    std::vector<Keys::node_type> m_Arrivals;
    std::vector<NamePtr> m_Departures;
};

}  // namespace zeltv
