#pragma once

#include "framework/com_module.h"

namespace zel {

// What the DLL's exports pass on to. Each DLL that uses zel_exports defines it, over its own class map.
extern const ZelComModule kModule;

}  // namespace zel
