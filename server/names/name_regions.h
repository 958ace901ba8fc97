#pragma once

#include <algorithm>
#include <iterator>
#include <memory>

#include "server/region/region.h"

namespace zeltv {

// The live regions that carry a name, in the order in which they joined it, each with a reference. A region keeps its
// place in the list, so that it leaves in a time that does not depend on how many others carry the name. Guarded by the
// target's lock.
class CNameRegions {
public:
    bool IsEmpty() const { return m_Regions.empty(); }
    CRegion* First() const { return m_Regions.empty() ? nullptr : m_Regions.front().get(); }
    CRegion* Last() const { return m_Regions.empty() ? nullptr : m_Regions.back().get(); }

    // It throws std::bad_alloc.
    void Add(CRegion& region) {
        region.Naming().m_Place = m_Regions.insert(m_Regions.end(), region.shared_from_this());
    }
    // Hands back the list's reference.
    std::shared_ptr<CRegion> Remove(CRegion& region) {
        std::shared_ptr<CRegion> listed = std::move(*region.Naming().m_Place);
        m_Regions.erase(region.Naming().m_Place);
        region.Naming().m_Place = {};
        return listed;
    }

    auto begin() const { return m_Regions.begin(); }
    auto end() const { return m_Regions.end(); }
    auto rbegin() const { return m_Regions.rbegin(); }
    auto rend() const { return m_Regions.rend(); }

    template <class Test>
    CRegion* FindLast(Test test) const {
        const auto found = std::find_if(rbegin(), rend(), [&](const auto& region) { return test(*region); });
        return found != rend() ? found->get() : nullptr;
    }

    // From the last to the first. A region may leave during its own step, which keeps it alive.
    template <class Step>
    void ForEachFromLast(Step step) const {
        for (auto after = m_Regions.end(); after != m_Regions.begin();) {
            const auto current = std::prev(after);
            // The region before it stays in place whether or not it leaves.
            const bool isFirst = current == m_Regions.begin();
            const auto before = isFirst ? current : std::prev(current);
            step(*std::shared_ptr<CRegion>(*current));
            if (isFirst) {
                return;
            }
            after = std::next(before);
        }
    }

private:
    NamedRegionList m_Regions;
};

}  // namespace zeltv
