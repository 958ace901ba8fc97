#pragma once

#include <memory>
#include <span>

#include "server/region/region.h"

namespace zeltv {

// Which of a name's regions, given in order of joining, is its source for this shot; null when none qualifies. The
// regions of a shared key compete. Otherwise the one that joined last wins, and those it displaced stay out.
std::shared_ptr<CRegion> ChooseSource(std::span<const std::shared_ptr<CRegion>> regions, bool sharedKey);

}  // namespace zeltv
