#pragma once

#include "server/names/name_registry.h"
#include "server/target/board_callbacks.h"

namespace zeltv {

// The extended lists also show the names whose regions have asked to be left out.
enum class NameList { kPlain, kExtended };

// The board's names come first, then the target's. A name may be followed by that of its secondary sound; the count and
// the list decide that by different rules, and callers rely on both.
HRESULT CountNames(const CBoardCallbacks& board, const CNameRegistry& names, NameList list, LONG* pCount);
HRESULT ListNames(const CBoardCallbacks& board, const CNameRegistry& names, NameList list, LONG maxCount, BSTR* pNames,
                  LONG* pCount);

}  // namespace zeltv
