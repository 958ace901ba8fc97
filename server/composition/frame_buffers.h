#pragma once

#include <memory>
#include <mutex>

#include "framework/ready_mutex.h"
#include "server/composition/canvas.h"

namespace zeltv {

// The BGRA frames of one geometry, with both fields interleaved. The device frame exists only while its size differs.
class CFrames {
public:
    explicit CFrames(const FrameGeometry& geometry);

    const Canvas& Composition() const { return m_Composition; }
    const Canvas& Device() const { return m_Device; }
    // What the board is given.
    const Canvas& Output() const { return m_Device.pixels != nullptr ? m_Device : m_Composition; }

    // Lends a buffer of the composition frame's size, to one band at a time. It is allocated on first use.
    template <class Work>
    HRESULT WithScratch(Work work) {
        const std::lock_guard lock(m_ScratchLock);
        if (m_pScratchFrame.Data() == nullptr) {
            m_pScratchFrame = CPixelMemory(m_pCompositionFrame.Size());
        }
        return work(m_pScratchFrame.Data());
    }

private:
    CPixelMemory m_pCompositionFrame;
    CPixelMemory m_pDeviceFrame;
    Canvas m_Composition;
    Canvas m_Device;
    zel::ReadyMutex<> m_ScratchLock;
    CPixelMemory m_pScratchFrame;
};

// Makes the frames when they are first needed. It has a lock of its own, because the pixel operations run without the
// target's; whoever holds the frames keeps them through a change of format.
class CFrameBuffers {
public:
    // Drops the frames.
    void Reset(const FrameGeometry& geometry);

    // E_UNEXPECTED before the first geometry, or E_OUTOFMEMORY.
    HRESULT Acquire(std::shared_ptr<CFrames>& frames);
    // Null before the first frame.
    std::shared_ptr<CFrames> Existing() const;

private:
    mutable zel::ReadyMutex<> m_Lock;
    FrameGeometry m_Geometry;
    std::shared_ptr<CFrames> m_pFrames;
};

}  // namespace zeltv
