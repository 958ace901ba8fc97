#include "examples/board/recorder.h"

#include <stdexcept>
#include <utility>

#include "examples/board/file_formats.h"

namespace example {

CRecorder::CRecorder(std::filesystem::path folder, const CSoundTargetParams& sound,
                     const std::vector<std::wstring>& languages)
    : m_Folder(std::move(folder)), m_SoundFormat(sound), m_CaptionFile(m_Folder / "captions.txt", std::ios::binary) {
    for (const std::wstring& language : languages) {
        m_SoundFiles.emplace_back(m_Folder / (L"sound_" + language + L".wav"), std::ios::binary);
        WriteWavHeader(m_SoundFiles.back(), m_SoundFormat);
    }
    m_Thread = std::thread(&CRecorder::RunJobs, this);
}

void CRecorder::AddStill(LONGLONG shot, LONG width, LONG height, LONG stride, std::span<const BYTE> bgra) {
    Queue([=, this, pixels = std::vector(bgra.begin(), bgra.end())]() mutable {
        std::string number = std::to_string(shot);
        number.insert(0, 4 - std::min<size_t>(number.size(), 4), '0');
        m_bStillsWritten &= WritePng(m_Folder / ("frame_" + number + ".png"), width, height, stride, std::move(pixels));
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
        lock.unlock();
        if (!job) {
            return;
        }
        job();
    }
}

void CRecorder::Drain() {
    if (m_Thread.joinable()) {
        Queue({});
        m_Thread.join();
    }
}

}  // namespace example
