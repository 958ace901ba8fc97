/*
 * Runs a thread that sleeps on a signal, takes whatever has been handed over and destroys it.
 */
#include "server/names/leftover_freer.h"

#include <exception>
#include <utility>

namespace zeltv {

bool CLeftoverFreer::Start() noexcept {
    if (std::exchange(m_bStartTried, true)) {
        return m_Thread.joinable();
    }
    try {
        m_Thread = std::thread(&CLeftoverFreer::Run, this);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CLeftoverFreer::Stop() {
    if (m_Thread.joinable()) {
        {
            const std::lock_guard lock(m_Lock);
            // Set before the signal is given, so that the thread wakes to see it.
            m_bStopping = true;
        }
        m_Handed.Give();
        m_Thread.join();
    }
    // The thread has been joined or never ran, so no lock is needed.
    m_Departures.clear();
    m_Regions.clear();
}

bool CLeftoverFreer::HandOver(std::list<CNameDeparture>& departures, CRegionList::Leftovers& regions) {
    if (!m_Thread.joinable()) {
        return false;
    }
    {
        const std::lock_guard lock(m_Lock);
        m_Departures.splice(m_Departures.end(), departures);
        m_Regions.splice(m_Regions.end(), regions);
    }
    m_Handed.Give();
    return true;
}

void CLeftoverFreer::Run() {
    for (bool stopping = false; !stopping;) {
        m_Handed.Take();
        // Declared outside the locked block, so they are destroyed at the end of the turn, after
        // the lock is released.
        std::list<CNameDeparture> departures;
        CRegionList::Leftovers regions;
        {
            const std::lock_guard lock(m_Lock);
            departures.swap(m_Departures);
            regions.swap(m_Regions);
            // Read together with the last lists, which are thus still freed before the loop ends.
            stopping = m_bStopping;
        }
    }
}

}  // namespace zeltv
