/*
 * Counts and lists the names in use, the board's first and then those of the registry. Both
 * functions ask the board before they take the target's lock, and both choose the registry's names
 * with IsShown.
 */
#include "server/names/name_lists.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "server/names/region_name.h"

namespace zeltv {
namespace {

// A captured record is shown in either list, even without a region. Otherwise it needs a first
// region, which must not be flagged as unlisted unless the list is the extended one.
bool IsShown(const CNamedRegionSavedState& record, NameList list) {
    const CRegion* first = record.FirstRegion();
    return record.IsCaptured() ||
           (first != nullptr && (list == NameList::kExtended ||
                                 (first->Role().m_nBackgroundRegionFlags & ZelBackgroundRegion_Unlisted) == 0));
}

// True for sound without hardware, the second count being for the auxiliary sound. With both bits
// set the masked value differs from the sound bit alone, so the name counts once.
bool CountsTwice(const CNamedRegionSavedState& record) {
    return (record.Snapshot().m_nOptions & (NamedRegionOptins_Sound_m | NamedRegionOptins_Hardware_m)) ==
           NamedRegionOptins_Sound_m;
}

}  // namespace

HRESULT CountNames(const CBoardCallbacks& board, const CNameRegistry& names, NameList list, LONG* pCount) {
    if (pCount == nullptr) {
        return E_POINTER;
    }
    LONG count = 0;
    board.Ask(&IZelTitleHardRegionsCallback::GetNamedRegionCount, &count);
    return zel::Locked(board.TargetLock(), [&] {
        names.ForEachInUse([&](const CNamedRegionSavedState& record) {
            if (IsShown(record, list)) {
                count += CountsTwice(record) ? 2 : 1;
            }
        });
        return zel::Answer(pCount, count);
    });
}

HRESULT ListNames(const CBoardCallbacks& board, const CNameRegistry& names, NameList list, LONG maxCount, BSTR* pNames,
                  LONG* pCount) {
    if (maxCount == 0) {
        return E_INVALIDARG;
    }
    if (zel::AnyNull(pNames, pCount)) {
        return E_POINTER;
    }
    // The caller's count is kept true throughout, so that it can free what was written before a failure.
    LONG& count = *pCount = 0;
    if (maxCount < 0) {
        return S_OK;
    }
    board.Ask(&IZelTitleHardRegionsCallback::GetNamedRegionsList, maxCount, pNames, &count);
    // Keeps the writes below within the caller's array: with room for 10, a board's count of 12
    // becomes 10.
    count = std::clamp<LONG>(count, 0, maxCount);

    // The keys are gathered under the target's lock and copied without it, since they may be long.
    std::vector<std::pair<std::wstring_view, NamePtr>> entries;
    ZEL_RETURN_IF_NOT_OK(zel::Locked(board.TargetLock(), [&] {
        names.ForEachInUse([&](const CNamedRegionSavedState& record) {
            if (IsShown(record, list) && count + std::ssize(entries) < maxCount) {
                entries.emplace_back(std::wstring_view(), record.KeyName());
                // Room is checked again, as the plain name may just have taken the last place.
                // With room for 10 and 9 from the board, the name fits and its prefixed form is
                // left out.
                if (record.IsListed() && count + std::ssize(entries) < maxCount) {
                    entries.emplace_back(kAuxPrefix, record.KeyName());
                }
            }
        });
        return S_OK;
    }));
    return zel::Guarded([&] {
        for (const auto& [prefix, key] : entries) {
            pNames[count] = zel::ZelComBSTR(std::wstring(prefix).append(key->Text())).Detach();
            ++count;
        }
        return S_OK;
    });
}

}  // namespace zeltv
