#include "server/target/target_properties.h"

#include <algorithm>
#include <iterator>

namespace zeltv {
namespace {

// Every other property starts as 0.
constexpr std::pair<ZelServerTargetProperty, LONG> kDefaults[] = {
    {ZelServerTargetProperty_Misc2, -1},
    {ZelServerTargetProperty_RealTimeMode, 1},
    {ZelServerTargetProperty_MaxWaitShotTime, 500},
    {ZelServerTargetProperty_AlignmentX, 2},
    {ZelServerTargetProperty_AlignmentY, 2},
    {ZelServerTargetProperty_AlignmentDX, 2},
    {ZelServerTargetProperty_AlignmentDY, 2},
    {ZelServerTargetProperty_DeliverEveryFrame, 1},
    {ZelServerTargetProperty_VirtInputPreroll, 5},
    {ZelServerTargetProperty_TargetFrameDataType, TitleShotDataType_UYVY},
    {ZelServerTargetProperty_SemiHardDataType, TitleShotDataType_UYVY},
};

// These read back as 0 or 1; the others as they were written.
constexpr ZelServerTargetProperty kFlags[] = {
    ZelServerTargetProperty_EnableKeepAlive,
    ZelServerTargetProperty_DeliverEveryFrame,
    ZelServerTargetProperty_CellSinkComposition,
    ZelServerTargetProperty_CellSinkConversion,
    ZelServerTargetProperty_IsBGO,
    ZelServerTargetProperty_IsAO,
    ZelServerTargetProperty_UseExternalTimeSource,
};

}  // namespace

CTargetProperties::CTargetProperties() {
    for (const auto& [index, value] : kDefaults) {
        m_Values[index] = value;
    }
}

void CTargetProperties::Set(ZelServerTargetProperty index, LONG value) {
    const bool isFlag = std::ranges::find(kFlags, index) != std::end(kFlags);
    m_Values[index] = isFlag && value != 0 ? 1 : value;
}

CTitleShotDataType CTargetProperties::TargetFrameDataType() const {
    return static_cast<CTitleShotDataType>(Get(ZelServerTargetProperty_TargetFrameDataType));
}

LONG CTargetProperties::TargetFrameBytesPerPixel() const {
    const CTitleShotDataType type = TargetFrameDataType();
    return type == TitleShotDataType_Y210 || type == TitleShotDataType_Y216 ? 4 : 2;
}

}  // namespace zeltv
