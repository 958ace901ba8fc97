#include "server/names/name_registry.h"

#include "framework/result.h"
#include "framework/scope_exit.h"
#include "server/names/region_name.h"

namespace zeltv {

CNamedRegionSavedState* CNameRegistry::FindNamedRegion(std::wstring_view name) const {
    const auto found = m_NamedRegionsByKey.find(KeyOf(name));
    return found != m_NamedRegionsByKey.end() ? found->second.get() : nullptr;
}

CNamedRegionSavedState* CNameRegistry::FindOrCreateNamedRegion(std::wstring_view name) {
    if (name.empty() || name.starts_with(kAuxPrefix)) {
        return nullptr;
    }
    // Whoever asks for a record may change what it shows.
    if (CNamedRegionSavedState* known = FindNamedRegion(name)) {
        Wake(*known);
        return known;
    }
    const HRESULT created = zel::Guarded([&] {
        const auto record = std::make_shared<CNamedRegionSavedState>(KeyOf(name), m_nRecordsMade + 1, m_nShotsChosen,
                                                                     m_Target, m_Regions);
        m_NamedRegions.push_back(record);
        zel::ScopeExit undo([&] { m_NamedRegions.pop_back(); });
        m_NamedRegionsByKey.emplace(record->Key(), record);
        zel::ScopeExit undoKey([&] { m_NamedRegionsByKey.erase(record->Key()); });
        Wake(*record);
        undoKey.Dismiss();
        undo.Dismiss();
        ++m_nRecordsMade;

        if (const auto pending = m_PendingCaptureCallbacks.find(record->Key());
            pending != m_PendingCaptureCallbacks.end()) {
            record->AttachCaptureCallback(m_PendingCaptureCallbacks.extract(pending).mapped().Get());
        }
        return S_OK;
    });
    return created == S_OK ? FindNamedRegion(name) : nullptr;
}

CNamedRegionSavedState* CNameRegistry::RecordOf(const CRegion& region) const {
    return FindNamedRegion(region.Naming().m_strName);
}

CRegion* CNameRegistry::FindSourceOfName(BSTR name) const {
    const CNamedRegionSavedState* record = FindNamedRegion(SoundName(zel::TextOf(name)).name);
    return record != nullptr ? record->SourceRegion() : nullptr;
}

HRESULT CNameRegistry::SetTitleRegionName(CRegion& region, BSTR name) {
    const std::wstring_view text = zel::TextOf(name);
    if (region.Naming().m_bHeldByName || region.Naming().m_strName == text) {
        return S_OK;
    }
    const bool renamesBackground = region.Role().m_bBackground && region.Naming().HasName() && !text.empty();
    if (renamesBackground || IsTakenByBoard(text)) {
        return E_ACCESSDENIED;
    }
    Leave(region);
    return Join(region, name);
}

HRESULT CNameRegistry::SetBackground(CRegion& region, BSTR name, LONG z, ULONG flags) {
    ZEL_RETURN_IF_NOT_OK(region.PlaceAsBackground(z));
    if (IsTakenByBoard(zel::TextOf(name))) {
        return E_ACCESSDENIED;
    }
    Leave(region);
    region.BecomeBackground(flags);
    ZEL_RETURN_IF_NOT_OK(Join(region, name));
    // The board knows its pictures by name only.
    return region.Naming().HasName() ? region.StartBoardSupplied() : S_OK;
}

void CNameRegistry::ReleaseServerResources(CRegion& region) {
    Leave(region);
    m_Regions.DetachRegion(region);
}

HRESULT CNameRegistry::KeepPictureAlive(CNamedRegionSavedState& record, bool keep, int64_t atShot) {
    KeepAliveState& state = record.KeepAlive();
    const bool on = keep && m_Target.properties.IsOn(ZelServerTargetProperty_EnableKeepAlive);
    SetKeepAliveStart(record, 0);
    if (on && !state.m_bKeepAlive && atShot != 0) {
        SetKeepAliveStart(record, atShot > 0 ? atShot : m_Target.clock.GlobalShot() - atShot);
        return S_OK;
    }
    if (on && m_pKeptAlive != nullptr) {
        m_pKeptAlive->KeepAlive().m_bKeepAlive = false;
    }
    state.m_bKeepAlive = on;
    if (on || m_pKeptAlive == &record) {
        m_pKeptAlive = on ? &record : nullptr;
    }
    return S_OK;
}

HRESULT CNameRegistry::SetCaptureCallback(std::wstring_view name, IUnknown* callback) {
    if (CNamedRegionSavedState* record = FindNamedRegion(name)) {
        Wake(*record);
        return record->AttachCaptureCallback(callback);
    }
    if (name.empty()) {
        return E_INVALIDARG;
    }
    m_PendingCaptureCallbacks.insert_or_assign(std::wstring(KeyOf(name)),
                                               zel::ZelComPtr<IUnknown>::QueryFrom(callback));
    return S_OK;
}

void CNameRegistry::DeleteNamedContext(std::wstring_view text, bool exact, Registrations& removed) {
    std::erase_if(m_NamedRegions, [&](const auto& record) {
        const bool matches = exact ? record->Key() == text : record->Key().starts_with(text);
        if (!matches || record->IsInUse()) {
            return false;
        }
        record->ReleaseRegistrations(removed);
        SetKeepAliveStart(*record, 0);
        if (m_pKeptAlive == record.get()) {
            m_pKeptAlive = nullptr;
        }
        m_Awake.erase(record->Order());
        m_NamedRegionsByKey.erase(record->Key());
        return true;
    });
}

void CNameRegistry::Clear() {
    m_pKeptAlive = nullptr;
    m_KeepAliveStarts.clear();
    m_Awake.clear();
    m_NamedRegionsByKey.clear();
    m_NamedRegions.clear();
    m_PendingCaptureCallbacks.clear();
}

void CNameRegistry::ChooseSources(bool isLastShotOfFrame, LONG soundBytes) {
    WakeKeepAliveStarts();
    WalkInOrder(m_Awake, [&](CNamedRegionSavedState& record) {
        const int64_t keepAliveStart = record.KeepAlive().m_nKeepAliveStartShot;
        if (keepAliveStart != 0 && m_Target.clock.GlobalShot() >= keepAliveStart) {
            KeepPictureAlive(record, true, 0);
        }
        record.BeginShot(isLastShotOfFrame, soundBytes);
    });
    WalkInOrder(m_Awake, [](CNamedRegionSavedState& record) { record.SelectSourceRegion(); });
    ++m_nShotsChosen;
    std::erase_if(m_Awake, [](const auto& entry) { return !entry.second->NeedsFrame(); });
}

void CNameRegistry::ReportCaptureRegions() const {
    WalkInOrder(m_Awake, [](CNamedRegionSavedState& record) { record.ReportCaptureRegion(); });
}

bool CNameRegistry::IsTakenByBoard(std::wstring_view name) const {
    const CNamedRegionSavedState* record = FindNamedRegion(name);
    const CRegion* namesake = record != nullptr ? record->FindRegionOfName(name) : nullptr;
    return namesake != nullptr && namesake->Role().IsBoardSupplied();
}

void CNameRegistry::Leave(CRegion& region) const {
    if (CNamedRegionSavedState* record = RecordOf(region)) {
        record->RemoveRegion(region);
    }
    region.Naming().m_bstrName.Clear();
}

// Any failure leaves the region without a name.
HRESULT CNameRegistry::Join(CRegion& region, BSTR name) {
    zel::ZelComBSTR copy = zel::ZelComBSTR::CopyOf(name);
    std::wstring text(zel::TextOf(name));
    if (!text.empty()) {
        CNamedRegionSavedState* record = FindOrCreateNamedRegion(text);
        if (record == nullptr) {
            return E_OUTOFMEMORY;
        }
        // Backgrounds and other regions never share a name.
        const CRegion* first = record->FirstRegion();
        if (first != nullptr && first->Role().m_bBackground != region.Role().m_bBackground) {
            return E_ACCESSDENIED;
        }
        record->AddRegion(region);
        region.Owner()->SetName(name);
    }
    region.Naming().m_bstrName = std::move(copy);
    region.Naming().m_strName = std::move(text);
    return S_OK;
}

void CNameRegistry::Wake(CNamedRegionSavedState& record) {
    m_Awake.try_emplace(record.Order(), record.shared_from_this());
    record.MarkChanged();
}

// Those that are due join the shot's walk, which starts them in order of creation, as it would if they had not slept.
void CNameRegistry::WakeKeepAliveStarts() {
    while (!m_KeepAliveStarts.empty() && m_KeepAliveStarts.begin()->first.first <= m_Target.clock.GlobalShot()) {
        Wake(*m_KeepAliveStarts.begin()->second);
        m_KeepAliveStarts.erase(m_KeepAliveStarts.begin());
    }
}

void CNameRegistry::SetKeepAliveStart(CNamedRegionSavedState& record, int64_t shot) {
    int64_t& start = record.KeepAlive().m_nKeepAliveStartShot;
    if (shot != 0) {
        m_KeepAliveStarts.try_emplace({shot, record.Order()}, record.shared_from_this());
    }
    if (start != 0 && start != shot) {
        m_KeepAliveStarts.erase({start, record.Order()});
    }
    start = shot;
}

}  // namespace zeltv
