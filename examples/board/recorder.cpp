/*
 * Passes frame data from the calling thread to a worker thread as jobs in a first-in, first-out
 * queue. Stills are copied into buffers set up by the constructor, sound and captions into the
 * jobs themselves, so the caller's memory is free again when an Add method returns. Finish lets
 * the queue run empty and ends the worker before it completes the files; nothing may be added
 * after that, since no thread would run the job.
 */
#include "examples/board/recorder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "examples/board/file_formats.h"

namespace example {
namespace {

constexpr size_t kMostStills = 8;

}  // namespace

CRecorder::CRecorder(std::filesystem::path folder, const CTargetParams& video, const CSoundTargetParams& sound,
                     const std::vector<std::wstring>& languages)
    : m_Folder(std::move(folder)),
      m_VideoFormat(video),
      m_SoundFormat(sound),
      m_Stills(kMostStills, std::vector<BYTE>(kPixelBytes * video.m_DX * video.m_DY)),
      m_CaptionFile(m_Folder / "captions.txt", std::ios::binary) {
    for (const std::wstring& language : languages) {
        m_SoundFiles.emplace_back(m_Folder / (L"sound_" + language + L".wav"), std::ios::binary);
        // Takes up the first 44 bytes, so that the samples land behind them.
        WriteWavHeader(m_SoundFiles.back(), m_SoundFormat);
    }
    // Started last, because the jobs use the files and formats set up above.
    m_Thread = std::thread(&CRecorder::RunJobs, this);
}

void CRecorder::AddStill(LONGLONG shot, const BYTE* bgra, LONG stride) {
    if (m_nStillsUsed == m_Stills.size()) {
        return;
    }
    // Each buffer is used once, so the job can read it later without a lock.
    const std::span<BYTE> still = m_Stills[m_nStillsUsed++];
    const size_t lineBytes = kPixelBytes * m_VideoFormat.m_DX;
    // The stride may differ from the bytes of a line; the copy in the buffer has no gaps.
    for (size_t at = 0; at < still.size(); at += lineBytes, bgra += stride) {
        std::copy_n(bgra, lineBytes, &still[at]);
    }
    Queue([=, this] {
        std::string number = std::to_string(shot);
        // Shot 25 becomes 0025, and a number of four or more digits stays as it is.
        number.insert(0, 4 - std::min<size_t>(number.size(), 4), '0');
        m_bStillsWritten &=
            WritePng(m_Folder / ("frame_" + number + ".png"), m_VideoFormat.m_DX, m_VideoFormat.m_DY, still);
    });
}

void CRecorder::AddSound(LONG language, std::span<const BYTE> samples) {
    Queue([=, this, bytes = std::string(samples.begin(), samples.end())] { m_SoundFiles[language] << bytes; });
}

void CRecorder::AddCaption(LONGLONG shot, std::span<const BYTE> text) {
    Queue([=, this, line = std::string(text.begin(), text.end())] { m_CaptionFile << shot << '\t' << line << '\n'; });
}

void CRecorder::Finish() {
    Drain();
    bool written = m_bStillsWritten && m_CaptionFile.flush();
    for (std::ofstream& file : m_SoundFiles) {
        WriteWavHeader(file, m_SoundFormat);
        // The flush stands first so that it also happens after an earlier file has failed.
        written = file.flush() && written;
    }
    if (!written) {
        throw std::runtime_error("A file could not be written");
    }
}

void CRecorder::Queue(std::function<void()> job) {
    const std::lock_guard lock(m_Lock);
    m_Jobs.push_back(std::move(job));
    m_JobQueued.notify_one();
}

void CRecorder::RunJobs() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    for (;;) {
        std::unique_lock lock(m_Lock);
        m_JobQueued.wait(lock, [&] { return !m_Jobs.empty(); });
        const std::function<void()> job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        // The job runs without the lock; otherwise Queue would wait for the disk.
        lock.unlock();
        if (!job) {
            return;
        }
        job();
    }
}

void CRecorder::Drain() {
    // Finish and the destructor both come here, and the second call finds nothing to join.
    if (m_Thread.joinable()) {
        Queue({});
        m_Thread.join();
    }
}

}  // namespace example
