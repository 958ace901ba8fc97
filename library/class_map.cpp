// ZelTavrix.dll as COM sees it: the creatable classes, the merged proxy/stub and the type library.

#include <array>

#include "client/target/client_target.h"
#include "client/target/connect_component.h"
#include "framework/exports/exports.h"
#include "server/target/server_target.h"

namespace {

// Classes are registered and unregistered in this order.
constexpr std::array CLMAP{
    zel::kClassMapEntry<zeltv::CZelTitleTarget>,
    zel::kClassMapEntry<zeltv::CZelTitleServerTarget>,
    zel::kClassMapEntry<zeltv::CZelTitleTargetVekHelper>,
};

}  // namespace

constinit const zel::ZelComModule zel::kModule(CLMAP, &kMergedProxy, TypeLibrary::kEmbedded);
