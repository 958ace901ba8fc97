#pragma once

#include <ZelTavrix.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace example {

// Stands in for the hardware: it writes stills, sound and captions to a folder. The frame thread only copies and
// queues; the files belong to a thread of their own, so that a slow disk makes no frame late.
class CRecorder {
public:
    CRecorder(std::filesystem::path folder, const CSoundTargetParams& sound,
              const std::vector<std::wstring>& languages);
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;
    ~CRecorder() { Drain(); }

    void AddStill(LONGLONG shot, LONG width, LONG height, LONG stride, std::span<const BYTE> bgra);
    void AddSound(LONG language, std::span<const BYTE> samples);
    void AddCaption(LONGLONG shot, std::span<const BYTE> text);

    // Waits for what is queued and completes the files. Throws if any could not be written.
    void Finish();

private:
    void Queue(std::function<void()> job);
    void RunJobs();
    void Drain();

    std::filesystem::path m_Folder;
    CSoundTargetParams m_SoundFormat;
    std::vector<std::ofstream> m_SoundFiles;
    std::ofstream m_CaptionFile;
    bool m_bStillsWritten = true;

    std::mutex m_Lock;  // Guards the jobs.
    std::condition_variable m_JobQueued;
    std::deque<std::function<void()>> m_Jobs;  // An empty job ends the thread.
    std::thread m_Thread;
};

}  // namespace example
