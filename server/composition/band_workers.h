#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "server/composition/geometry.h"

namespace zeltv {

// What each band does once per frame.
class IBandJob {
public:
    virtual void RunBandJob(size_t bandIndex, const Rect& band) = 0;

protected:
    ~IBandJob() = default;
};

// A signal from one thread to another. Taking it also orders all that the giver wrote before.
class CBandSignal {
public:
    void Give();
    void Take();

private:
    std::atomic<BYTE> m_nGiven = 0;
};

// The frame's horizontal bands. Band 0 runs on the frame thread, and every other band on a thread of its own that is
// kept from frame to frame. Guarded by the target's lock, which the workers never take.
class CBandWorkers {
public:
    CBandWorkers() = default;
    CBandWorkers(const CBandWorkers&) = delete;
    CBandWorkers& operator=(const CBandWorkers&) = delete;
    ~CBandWorkers() { Stop(); }

    // One more band for each 1080p50 worth of pixels, and half as many again for the deep pixel types.
    static LONG CountFor(const FrameGeometry& geometry, double frameRate, LONG frameBytesPerPixel);

    // The workers get the calling thread's priority. When they cannot all be started, none is left.
    void Start(Size frame, LONG bandCount) noexcept;
    void Stop();
    bool IsStarted() const { return !m_Bands.empty(); }
    std::span<const Rect> Bands() const { return m_Bands; }

    // Returns when every band is done.
    void Run(IBandJob& job);

private:
    struct CWorkerRectContext {
        size_t m_BandIndex = 0;
        Rect m_BandRect;
        std::thread m_Thread;
        CBandSignal m_StartSignal;
        CBandSignal m_DoneSignal;
    };

    void BandWorkerLoop(CWorkerRectContext& worker, int priority);

    std::vector<Rect> m_Bands;
    std::vector<std::unique_ptr<CWorkerRectContext>> m_Workers;
    IBandJob* m_pJob = nullptr;  // A worker that is woken without one leaves.
};

}  // namespace zeltv
