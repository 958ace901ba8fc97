#include "server/target/target_format.h"

namespace zeltv {
namespace {

// Far beyond any board; it only keeps counts of frames within their types.
constexpr double kMaxFrameRate = 1e9;

bool DescribesAPicture(const CTargetParams& params) {
    return params.m_DX >= 1 && params.m_DX <= kMaxFrameSide && params.m_DY >= 1 && params.m_DY <= kMaxFrameSide &&
           params.m_FrameRate > 0.0 && params.m_FrameRate <= kMaxFrameRate;
}

}  // namespace

HRESULT CTargetFormat::SetTargetParams(const CTargetParams& params) {
    if (!DescribesAPicture(params)) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(m_Lock);
    m_TargetParams = params;
    m_bSet = true;
    if (!m_Properties.IsOn(ZelServerTargetProperty_RealDeviceDX) ||
        !m_Properties.IsOn(ZelServerTargetProperty_RealDeviceDY)) {
        m_Properties.Set(ZelServerTargetProperty_RealDeviceDX, params.m_DX);
        m_Properties.Set(ZelServerTargetProperty_RealDeviceDY, params.m_DY);
        m_Properties.Set(ZelServerTargetProperty_RealDevice_16_9, params.m_DX * 9 == params.m_DY * 16 ? 1 : 0);
    }
    return S_OK;
}

bool CTargetFormat::IsSet() const {
    const std::lock_guard lock(m_Lock);
    return m_bSet;
}

CTargetParams CTargetFormat::Params() const {
    const std::lock_guard lock(m_Lock);
    return m_TargetParams;
}

Size CTargetFormat::FrameSize() const {
    const CTargetParams params = Params();
    return {params.m_DX, params.m_DY};
}

Size CTargetFormat::DeviceSize() const {
    const Size frame = FrameSize();
    const LONG width = m_Properties.Get(ZelServerTargetProperty_RealDeviceDX);
    const LONG height = m_Properties.Get(ZelServerTargetProperty_RealDeviceDY);
    return {width != 0 ? width : frame.width, height != 0 ? height : frame.height};
}

}  // namespace zeltv
