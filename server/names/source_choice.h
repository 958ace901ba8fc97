#pragma once

#include <memory>

#include "server/names/name_regions.h"

namespace zeltv {

// Which of a name's regions, given in order of joining, is its source for this shot; null when none qualifies. The
// regions of a shared key compete. Otherwise the one that joined last wins, and those it displaced stay out.
std::shared_ptr<CRegion> ChooseSource(const CNameRegions& regions, bool sharedKey);

}  // namespace zeltv
