#pragma once

#include <list>
#include <vector>

#include "components/toolkit/owners/resource_owner.h"
#include "components/toolkit/watching/watch_list.h"

namespace zeltk {

// The owners of one target and the operations that are open for them. It tells the target when owners have gone.
//
// It holds a reference to the target exactly while it is not empty. The first entry comes from inside a method of the
// target, so the reference is never taken on one that is being destroyed; the last release may be the sweeping
// thread's.
class COwnerList : public CWatchList {
public:
    using OwnerPtr = zel::ObjectPtr<CZelResourceOwner>;

    OwnerPtr Find(const GUID& id);

    // Opens an operation for the owner, which is listed if it is new. Should another thread have listed the same holder
    // meanwhile, the owner is replaced by that one.
    HRESULT BeginOperation(OwnerPtr& owner, IUnknown& target);
    // Opens an operation that records nothing for anybody. It does not allocate.
    void BeginOtherOperation();
    void EndOperation();

private:
    struct Entry {
        OwnerPtr owner;
        int openOperations = 0;
        bool reported = false;
    };

    struct Operation {
        DWORD thread;
        Entry* entry;
        int othersInside;
    };

    void Sweep() override;
    bool IsEmpty() const override { return m_Entries.empty(); }

    zel::ZelComPtr<IUnknown> NoteDepartures();
    Entry* FindEntry(const GUID& id);
    Operation* InnermostOperation();

    std::list<Entry> m_Entries;
    std::vector<Operation> m_Operations;
    zel::ZelComPtr<IUnknown> m_pTarget;
};

}  // namespace zeltk
