#include "components/toolkit/owners/owner_list.h"

#include <algorithm>

#include "framework/os_services.h"

namespace zeltk {

COwnerList::OwnerPtr COwnerList::Find(const GUID& id) {
    const auto lock = Lock();
    const Entry* entry = FindEntry(id);
    return entry != nullptr ? entry->owner : nullptr;
}

HRESULT COwnerList::BeginOperation(OwnerPtr& owner, IUnknown& target) {
    const auto lock = Lock();
    ZEL_RETURN_IF_NOT_OK(StartWatching());
    m_Operations.reserve(m_Operations.size() + 1);
    Entry* entry = FindEntry(owner->Id());
    if (entry == nullptr) {
        entry = &m_Entries.emplace_back(Entry{.owner = owner});
    } else if (!entry->owner->IsOfSameProcess(*owner)) {
        // Another process listed the same identifier since it was looked for.
        return E_ACCESSDENIED;
    }
    if (!m_pTarget) {
        m_pTarget = zel::ZelComPtr<IUnknown>(&target);
    }
    ++entry->openOperations;
    m_Operations.push_back({GetCurrentThreadId(), entry, 0});
    owner = entry->owner;
    return S_OK;
}

void COwnerList::BeginOtherOperation() {
    const auto lock = Lock();
    if (Operation* outer = InnermostOperation()) {
        ++outer->othersInside;
    }
}

void COwnerList::EndOperation() {
    const auto lock = Lock();
    Operation* operation = InnermostOperation();
    if (operation == nullptr) {
        return;
    }
    if (operation->othersInside > 0) {
        --operation->othersInside;
        return;
    }
    --operation->entry->openOperations;
    m_Operations.erase(m_Operations.begin() + (operation - m_Operations.data()));
}

void COwnerList::Sweep() {
    zel::ZelComPtr<IUnknown> target = NoteDepartures();
    if (!target) {
        return;
    }
    // The clean-up releases objects of other apartments, and so may the target's destructor.
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
    if (const zel::ZelComPtr<IZelResourceServerCallBack> callback(target); callback) {
        callback->ReleaseOwnerResources(nullptr);
    }
    target.Release();
}

// Answers the target if it has to clean up. An operation that is still open may yet record something for an owner that
// has gone, so such an owner stays listed and is reported once more when its operations have ended.
zel::ZelComPtr<IUnknown> COwnerList::NoteDepartures() {
    const auto lock = Lock();
    bool news = false;
    for (Entry& entry : m_Entries) {
        if (!entry.reported && entry.owner->IsReleased() != 0) {
            entry.reported = true;
            news = true;
        }
    }
    news |= m_Entries.remove_if([](const Entry& entry) { return entry.reported && entry.openOperations == 0; }) != 0;
    if (m_Entries.empty()) {
        return std::move(m_pTarget);
    }
    return news ? m_pTarget : nullptr;
}

COwnerList::Entry* COwnerList::FindEntry(const GUID& id) {
    const auto found = std::ranges::find_if(m_Entries, [&](const Entry& entry) { return entry.owner->Id() == id; });
    return found != m_Entries.end() ? &*found : nullptr;
}

COwnerList::Operation* COwnerList::InnermostOperation() {
    const auto found = std::find_if(m_Operations.rbegin(), m_Operations.rend(),
                                    [](const Operation& open) { return open.thread == GetCurrentThreadId(); });
    return found != m_Operations.rend() ? &*found : nullptr;
}

}  // namespace zeltk
