// ZelToolkit.dll as COM sees it: the creatable classes and the merged proxy/stub.

#include <array>

#include "components/toolkit/block/client_shared_ram_mgr.h"
#include "components/toolkit/block/server_shared_ram_mgr.h"
#include "components/toolkit/fifo/client_fifo_mgr.h"
#include "components/toolkit/fifo/server_fifo_mgr.h"
#include "components/toolkit/memory/locked_memory.h"
#include "components/toolkit/owners/holder_image.h"
#include "components/toolkit/owners/owners_info_collection.h"
#include "components/toolkit/owners/resource_callbacks_mgr.h"
#include "components/toolkit/owners/resource_holder.h"
#include "framework/exports/exports.h"

namespace {

constexpr std::array CLMAP{
    zel::kClassMapEntry<zeltk::CZelRAMClientFifoMgr>,
    zel::kClassMapEntry<zeltk::CZelClientSharedRAMMgr>,
    zel::kClassMapEntry<zeltk::CZelResourceHolder>,
    zel::kClassMapEntry<zeltk::CZelRAMServerFifoMgr>,
    zel::kClassMapEntry<zeltk::CZelServerSharedRAMMgr>,
    zel::kClassMapEntry<zeltk::CZelResourceCallbacksMgr>,
    zel::kClassMapEntry<zeltk::CZelResourcesOwnersInfoCollection>,
    zel::kClassMapEntry<zeltk::CZelLockedMemory>,
    zel::kClassMapEntry<zeltk::CZelResourceHolderImage>,
};

}  // namespace

constinit const zel::ZelComModule zel::kModule(CLMAP, &kMergedProxy);
