/*
 * Picks the region that supplies a name for this shot, walking from the last joined to the first
 * and passing over inactive ones. With a shared key, each active region challenges the best so
 * far. Otherwise the walk ends at the first that is selected or marked as bad signal.
 */
#include "server/names/source_choice.h"

namespace zeltv {
namespace {

// The first test that is not a tie decides.
bool Beats(const CRegion& challenger, const CRegion& holder) {
    const CZelTitleRegionSignalQuality quality = challenger.Signal().Quality();
    const CZelTitleRegionSignalQuality holderQuality = holder.Signal().Quality();
    // An unknown quality on either side leaves the choice to the tests below.
    if (quality != ZelTitleRegionSignalState_Unknown && holderQuality != ZelTitleRegionSignalState_Unknown) {
        if (quality != holderQuality) {
            return quality > holderQuality;
        }
        // Such a region is the name's stand-in picture, which is better than a source that has really gone bad.
        if (challenger.Role().m_bBadSignal != holder.Role().m_bBadSignal) {
            return challenger.Role().m_bBadSignal;
        }
    }
    if (challenger.Signal().IsStable() != holder.Signal().IsStable()) {
        return challenger.Signal().IsStable();
    }
    // The lower rank wins.
    if (challenger.Naming().m_nNameRank != holder.Naming().m_nNameRank) {
        return challenger.Naming().m_nNameRank < holder.Naming().m_nNameRank;
    }
    // On a full tie this is false, so the holder stays, which is the one that joined later.
    return challenger.Naming().m_bSelectedSource && !holder.Naming().m_bSelectedSource;
}

}  // namespace

std::shared_ptr<CRegion> ChooseSource(const CNameRegions& regions, bool sharedKey) {
    std::shared_ptr<CRegion> source;
    for (auto next = regions.rbegin(); next != regions.rend(); ++next) {
        const CRegion& region = **next;
        if (!region.Placement().IsActive()) {
            continue;
        }
        if (!sharedKey && (region.Naming().m_bSelectedSource || region.Role().m_bBadSignal)) {
            return *next;
        }
        if (sharedKey && (!source || Beats(region, *source))) {
            source = *next;
        }
    }
    return source;
}

}  // namespace zeltv
