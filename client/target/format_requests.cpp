/*
 * Answers a client's question about one property by turning the client's number into the server's
 * through a table and asking the server. The table is indexed by position, so its order must
 * follow CTitleTargetProperty.
 */
#include "client/target/format_requests.h"

#include <array>

namespace zeltv {
namespace {

// The server's number for each CTitleTargetProperty. Its other properties are the board's own business.
constexpr std::array kServerProperties{
    ZelServerTargetProperty_RealTimeMode,
    ZelServerTargetProperty_MaxWaitShotTime,
    ZelServerTargetProperty_EnableROTRegistration,
    ZelServerTargetProperty_AlignmentX,
    ZelServerTargetProperty_AlignmentY,
    ZelServerTargetProperty_AlignmentDX,
    ZelServerTargetProperty_AlignmentDY,
    ZelServerTargetProperty_RealDeviceDX,
    ZelServerTargetProperty_RealDeviceDY,
    ZelServerTargetProperty_RealDevice_16_9,
    ZelServerTargetProperty_EnableKeepAlive,
    ZelServerTargetProperty_VirtInputPreroll,
    ZelServerTargetProperty_IsBGO,
    ZelServerTargetProperty_IsAO,
    ZelServerTargetProperty_UseExternalTimeSource,
};

}  // namespace

STDMETHODIMP CFormatRequests::GetTargetProperty(CTitleTargetProperty index, LONG* value) {
    zel::ZelComPtr<IZelTitleServerMiscProperties> server;
    ZEL_RETURN_IF_NOT_OK(Fetch(server));
    // As an unsigned number a negative index becomes huge, so one comparison covers both ends: -1
    // turns into 4294967295, which is not below 15, and gives E_NOTIMPL.
    const auto position = static_cast<ULONG>(index);
    return position < kServerProperties.size() ? server->GetProperty(kServerProperties[position], value) : E_NOTIMPL;
}

}  // namespace zeltv
