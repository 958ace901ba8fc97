/*
 * Splits the frame into bands and runs one job over all of them at once. Run stores the job, wakes
 * the workers, does band 0 itself and then waits for each worker's done signal; between frames the
 * workers sleep. Start has to succeed before Run, and Run and Stop must not overlap, because both
 * depend on m_pJob and the start signals.
 */
#include "server/composition/band_workers.h"

#include <algorithm>

#include "framework/os_services.h"

namespace zeltv {
namespace {

constexpr double kPixelRatePerBand = 1920.0 * 1080.0 * 50.0;
constexpr LONG kMaxBands = 6;

}  // namespace

// std::atomic::wait loses wake-ups with this toolchain.
void CBandSignal::Give() {
    m_nGiven = 1;
    WakeByAddressSingle(&m_nGiven);
}

void CBandSignal::Take() {
    BYTE notGiven = 0;
    // The wait may end without a signal, so the flag is tested again. The exchange also resets it
    // for the next round.
    while (m_nGiven.exchange(0) == 0) {
        WaitOnAddress(&m_nGiven, &notGiven, sizeof notGiven, INFINITE);
    }
}

LONG CBandWorkers::CountFor(const FrameGeometry& geometry, double frameRate, LONG frameBytesPerPixel) {
    // Scaling to the device needs the whole frame finished.
    if (geometry.DeviceSizeDiffers()) {
        return 1;
    }
    const double pixelRate = frameRate * geometry.frame.width * geometry.frame.height;
    // 1080p50 gives 1 + 1 = 2 bands, or 3 with more than two bytes per pixel. 2160p50 gives 5, and
    // with the deep types 5 * 3 / 2 = 7 is cut to 6.
    const LONG count = static_cast<LONG>(std::min<double>(pixelRate / kPixelRatePerBand, kMaxBands)) + 1;
    return std::min(frameBytesPerPixel > 2 ? count * 3 / 2 : count, kMaxBands);
}

void CBandWorkers::Start(Size frame, LONG bandCount) noexcept {
    try {
        // Even, so that a field's lines are the same in every band.
        const LONG height = frame.height / bandCount / 2 * 2;
        for (LONG i = 0; i < bandCount; ++i) {
            // The last band takes what the rounding leaves: 486 lines in 4 bands make three of 120
            // lines and one of 126.
            m_Bands.push_back({0, i * height, frame.width, i + 1 < bandCount ? (i + 1) * height : frame.height});
        }
        for (size_t i = 1; i < m_Bands.size(); ++i) {
            // Held by pointer, so that the reference given to the thread stays valid while the
            // vector grows.
            CWorkerRectContext& worker = *m_Workers.emplace_back(std::make_unique<CWorkerRectContext>());
            worker.m_BandIndex = i;
            worker.m_BandRect = m_Bands[i];
            worker.m_Thread =
                std::thread(&CBandWorkers::BandWorkerLoop, this, std::ref(worker), zel::OsGetThreadPriority());
        }
    } catch (const std::exception&) {
        Stop();
    }
}

void CBandWorkers::Stop() {
    for (const auto& worker : m_Workers) {
        if (worker->m_Thread.joinable()) {
            worker->m_StartSignal.Give();
            worker->m_Thread.join();
        }
    }
    m_Workers.clear();
    m_Bands.clear();
}

void CBandWorkers::Run(IBandJob& job) {
    m_pJob = &job;
    for (const auto& worker : m_Workers) {
        worker->m_StartSignal.Give();
    }
    job.RunBandJob(0, m_Bands.front());
    for (const auto& worker : m_Workers) {
        worker->m_DoneSignal.Take();
    }
    m_pJob = nullptr;
}

void CBandWorkers::BandWorkerLoop(CWorkerRectContext& worker, int priority) {
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kExplicit, false, priority);
    for (worker.m_StartSignal.Take(); m_pJob != nullptr; worker.m_StartSignal.Take()) {
        m_pJob->RunBandJob(worker.m_BandIndex, worker.m_BandRect);
        worker.m_DoneSignal.Give();
    }
}

}  // namespace zeltv
