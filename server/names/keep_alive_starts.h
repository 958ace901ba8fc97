#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace zeltv {

class CNamedRegionSavedState;

// The names whose keep-alive waits for a global shot, by that shot and their order of creation. However many of them
// fall due at one shot, the newest is the one that keeps alive from then on: the others would each take it and pass it
// on. So a shot finds that one at once, and the others, which have only stopped waiting, leave a few at each shot
// after. Guarded by the target's lock.
class CKeepAliveStarts {
public:
    using RecordPtr = std::shared_ptr<CNamedRegionSavedState>;

    // From that global shot on, or from the next shot if it has passed; 0 for none. It throws std::bad_alloc for a shot
    // that is not 0.
    void Set(CNamedRegionSavedState& record, int64_t shot);
    // Before the names are visited at a shot: the newest of those whose keep-alive falls due at it, or null. At the
    // first shot, those listed under the shots before it fall due too.
    RecordPtr BeginShot(int64_t globalShot);
    // For the shots that a frame passes over, up to the one before `endShot`: of those whose keep-alive falls due at
    // the latest of them, the newest, which is in force once they have passed; or null.
    RecordPtr PassOver(int64_t endShot);
    // Whether the record's keep-alive falls due at this shot and has not begun yet.
    bool FallsDue(const CNamedRegionSavedState& record) const;
    void Clear();

private:
    using Start = std::pair<int64_t, uint64_t>;  // The shot, and the record's order.

    void LetGoOfThosePassed();
    // The newest of those listed under the latest shot that has any after `m_nShotBefore` up to `lastShot`.
    RecordPtr NewestOfLatestShot(int64_t lastShot) const;

    std::map<Start, RecordPtr> m_Starts;
    int64_t m_nShot = -1;        // The last shot begun.
    int64_t m_nShotBefore = -1;  // Keep-alive that was due at this shot or before has been dealt with.
};

}  // namespace zeltv
