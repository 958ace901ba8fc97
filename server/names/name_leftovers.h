#pragma once

#include <list>
#include <memory>
#include <vector>

#include "framework/result.h"
#include "server/names/callback_registrations.h"
#include "server/names/region_name.h"
#include "server/region/owners.h"
#include "server/region/region_list.h"

namespace zeltv {

class CNamedRegionSavedState;
class CRegion;

// What a region leaves behind as it leaves its name: the record's reference to it, its name, and, once it leaves for
// good, the owner that is to forget the name. A name may be millions of characters long, and the owner keeps a copy of
// its own, so all of it is let go once the target's lock has been released.
class CNameDeparture {
public:
    CNameDeparture(std::shared_ptr<CRegion> region, NamePtr name)
        : m_pRegion(std::move(region)), m_pName(std::move(name)) {}
    CNameDeparture(CNameDeparture&&) noexcept = default;
    CNameDeparture& operator=(CNameDeparture&&) noexcept = default;
    ~CNameDeparture() {
        if (m_pOwner) {
            m_pOwner->SetName(nullptr);
        }
    }

    // A region that may take a name again has its owner told by whoever names it.
    void TellOwner(OwnerPtr owner) { m_pOwner = std::move(owner); }

private:
    std::shared_ptr<CRegion> m_pRegion;
    NamePtr m_pName;
    OwnerPtr m_pOwner;
};

// What the names leave behind under the target's lock, for the caller to destroy once it has released the lock. A frame
// hands its share to the names' freer, or, without it, leaves it for the next request. The lists are joined without
// allocating.
struct CNameLeftovers {
    // Without the room to keep it, the departure is let go at once.
    void Keep(CNameDeparture departure) noexcept {
        zel::Guarded([&] {
            departures.push_back(std::move(departure));
            return S_OK;
        });
    }

    std::list<CNameDeparture> departures;
    CRegionList::Leftovers regions;  // What regions that frames let go held.
    Registrations registrations;
    std::vector<std::shared_ptr<CNamedRegionSavedState>> records;
};

}  // namespace zeltv
