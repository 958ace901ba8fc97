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
    CRecorder(std::filesystem::path folder, const CTargetParams& video, const CSoundTargetParams& sound,
              const std::vector<std::wstring>& languages);
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;
    ~CRecorder() { Drain(); }

    // Only the first few stills are kept.
    void AddStill(LONGLONG shot, const BYTE* bgra, LONG stride);
    void AddSound(LONG language, std::span<const BYTE> samples);
    void AddCaption(LONGLONG shot, std::span<const BYTE> text);

    // Waits for what is queued and completes the files. Throws if any could not be written.
    void Finish();

private:
    void Queue(std::function<void()> job);
    void RunJobs();
    void Drain();

    std::filesystem::path m_Folder;
    CTargetParams m_VideoFormat;
    CSoundTargetParams m_SoundFormat;
    // Set aside and cleared beforehand: the first touch of this much memory can take longer than a frame lasts.
    std::vector<std::vector<BYTE>> m_Stills;
    size_t m_nStillsUsed = 0;
    std::vector<std::ofstream> m_SoundFiles;
    std::ofstream m_CaptionFile;
    bool m_bStillsWritten = true;

    std::mutex m_Lock;  // Guards the jobs.
    std::condition_variable m_JobQueued;
    std::deque<std::function<void()>> m_Jobs;  // An empty job ends the thread.
    std::thread m_Thread;
};

}  // namespace example
