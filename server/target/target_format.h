#pragma once

#include <mutex>

#include "framework/ready_mutex.h"
#include "server/composition/geometry.h"
#include "server/target/target_properties.h"

namespace zeltv {

// The longest side of a frame or a device, which keeps every byte count of a picture within 32 bits.
inline constexpr LONG kMaxFrameSide = 16384;

// The target's video format, and the device size that follows from it and from the properties. It changes under the
// target's lock, and has a lock of its own so that reading it never waits for a frame.
class CTargetFormat {
public:
    explicit CTargetFormat(CTargetProperties& properties) : m_Properties(properties) {}

    // Refuses a format that cannot describe a picture. A device size that the board has not given becomes this one.
    HRESULT SetTargetParams(const CTargetParams& params);
    // Until then it answers a default, but no frame can be rendered.
    bool IsSet() const;

    CTargetParams Params() const;
    double FrameRate() const { return Params().m_FrameRate; }
    Size FrameSize() const;
    Size DeviceSize() const;
    FrameGeometry Geometry() const { return {FrameSize(), DeviceSize()}; }

private:
    CTargetProperties& m_Properties;
    mutable zel::ReadyMutex<> m_Lock;
    CTargetParams m_TargetParams{.m_DX = 720,
                                 .m_DY = 576,
                                 .m_FrameRate = 25.0,
                                 .m_UpperFieldTimerShift = 0.0,
                                 .m_LowerFieldTimerShift = 0.02,
                                 .m_UpperFirst = 1};
    bool m_bSet = false;
};

}  // namespace zeltv
