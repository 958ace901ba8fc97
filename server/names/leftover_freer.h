#pragma once

#include <list>
#include <thread>

#include "framework/ready_mutex.h"
#include "server/composition/band_workers.h"
#include "server/names/name_leftovers.h"

namespace zeltv {

// Frees, on a thread of its own, what frames leave behind: the regions that keep-alive lets go, with what they held and
// their names, which may take long. A frame only hands them over, which allocates nothing and waits for no freeing. The
// thread calls nothing of the target's, so that the target can stop it as it goes.
class CLeftoverFreer {
public:
    CLeftoverFreer() = default;
    CLeftoverFreer(const CLeftoverFreer&) = delete;
    CLeftoverFreer& operator=(const CLeftoverFreer&) = delete;
    ~CLeftoverFreer() { Stop(); }

    // Tried once: without the thread, the frames' leftovers wait for the next request or clean-up. True when it runs.
    bool Start() noexcept;
    // Frees what is still handed over on the calling thread.
    void Stop();
    // Takes all of both lists, or, without the thread, none.
    bool HandOver(std::list<CNameDeparture>& departures, CRegionList::Leftovers& regions);

private:
    void Run();

    zel::ReadyMutex<> m_Lock;  // Guards what is handed over and the stop; never held while freeing.
    std::list<CNameDeparture> m_Departures;
    CRegionList::Leftovers m_Regions;
    bool m_bStopping = false;
    bool m_bStartTried = false;
    CBandSignal m_Handed;  // Given at each hand-over and at the stop.
    std::thread m_Thread;
};

}  // namespace zeltv
