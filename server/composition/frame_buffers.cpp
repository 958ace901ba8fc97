#include "server/composition/frame_buffers.h"

#include <algorithm>

#include "framework/result.h"

namespace zeltv {
namespace {

// The byte count that goes with a cell of the frame reaches up to this far past its last line.
constexpr size_t kSpareLines = 3;

LONG StrideOf(LONG width) {
    return (width * kBgraBytes + kPixelAlignment - 1) / kPixelAlignment * kPixelAlignment;
}

Canvas Allocate(CPixelMemory& memory, Size size, LONG stride) {
    memory = CPixelMemory((size.height + kSpareLines) * stride);
    return {memory.Data(), size.width, size.height, stride};
}

}  // namespace

CFrames::CFrames(const FrameGeometry& geometry) {
    const LONG frameStride = StrideOf(geometry.frame.width);
    m_Composition = Allocate(m_pCompositionFrame, geometry.frame, frameStride);
    if (geometry.DeviceSizeDiffers()) {
        m_Device = Allocate(m_pDeviceFrame, geometry.device, std::max(frameStride, StrideOf(geometry.device.width)));
    }
}

void CFrameBuffers::Reset(const FrameGeometry& geometry) {
    const std::lock_guard lock(m_Lock);
    m_Geometry = geometry;
    m_pFrames.reset();
}

HRESULT CFrameBuffers::Acquire(std::shared_ptr<CFrames>& frames) {
    return zel::Guarded([&] {
        const std::lock_guard lock(m_Lock);
        if (m_Geometry.frame == Size{}) {
            return E_UNEXPECTED;
        }
        if (!m_pFrames) {
            m_pFrames = std::make_shared<CFrames>(m_Geometry);
        }
        frames = m_pFrames;
        return S_OK;
    });
}

std::shared_ptr<CFrames> CFrameBuffers::Existing() const {
    const std::lock_guard lock(m_Lock);
    return m_pFrames;
}

}  // namespace zeltv
