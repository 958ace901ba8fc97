#pragma once

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "components/toolkit/memory/server_segment.h"
#include "components/toolkit/watching/watch_list.h"
#include "framework/ready_mutex.h"
#include "framework/result.h"

namespace zeltk {

// The segments that a server manager has made, each kept until it is abandoned. Unmapping a large one takes
// milliseconds, so it is this list that lets go last, and not a reader on the frame thread.
template <class Segment>
class CSegmentList : public CWatchList {
public:
    // Makes a segment for a process of this machine. The arguments are those of the segment's Create.
    template <class... Arguments>
    HRESULT Add(const CTitleFifoId& id, const CProcessIdentity& client, Arguments... arguments) {
        auto process = WatchProcess(client);
        if (!process) {
            return E_ACCESSDENIED;
        }
        // What has only just been abandoned may hold the memory, or the name, that is needed now.
        Sweep();
        auto segment = std::make_shared<Segment>(id, std::move(process));
        ZEL_RETURN_IF_NOT_OK(segment->Create(arguments...));
        const auto lock = Lock();
        ZEL_RETURN_IF_NOT_OK(StartWatching());
        m_Segments.push_back(std::move(segment));
        return S_OK;
    }

    // Finds a segment and makes the caller its user, until it calls Relinquish.
    HRESULT Acquire(const CTitleFifoId& id, std::shared_ptr<Segment>& out) {
        const auto lock = Lock();
        const auto found = std::ranges::find(m_Segments, id, &Segment::Id);
        if (found == m_Segments.end()) {
            return zel::kNotFound;
        }
        if (!(*found)->Acquire()) {
            return zel::HResultFromWin32(ERROR_BUSY);
        }
        out = *found;
        return S_OK;
    }

private:
    void Sweep() override {
        // A sweep waits for one under way to unmap what it took, so that Add finds the memory of every abandoned
        // segment free. They are unmapped after the list's lock has been released.
        const std::lock_guard sweeping(m_SweepMutex);
        std::list<std::shared_ptr<Segment>> abandoned;
        const auto lock = Lock();
        for (auto next = m_Segments.begin(); next != m_Segments.end();) {
            const auto segment = next++;
            if ((*segment)->IsAbandoned()) {
                abandoned.splice(abandoned.end(), m_Segments, segment);
            }
        }
    }

    bool IsEmpty() const override { return m_Segments.empty(); }

    std::list<std::shared_ptr<Segment>> m_Segments;
    zel::ReadyMutex<> m_SweepMutex;
};

}  // namespace zeltk
