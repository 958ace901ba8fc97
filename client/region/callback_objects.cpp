/*
 * Passes a region's pictures, sound and custom data on to the callback objects registered for the
 * region's name. Each event goes through Feed, which first brings the records up to date, at most
 * once in two seconds, and then calls the objects of the matching type through their cookies in an
 * interface table. The lock is held during those calls and is taken again by nested ones on the
 * same thread, so it has to be recursive.
 */
#include "client/region/callback_objects.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "framework/component_loader.h"
#include "framework/scope_exit.h"

namespace zeltv {
namespace {

constexpr uint64_t kRefreshPeriodMs = 2000;

void FreeList(std::span<RegionCallbackListEntry> entries) {
    for (const RegionCallbackListEntry& entry : entries) {
        zel::SysFreeStringDyn(entry.InitStr);
    }
    zel::OsTaskMemFree(entries.data());
}

}  // namespace

// Comes before any feeding, since a refresh uses all three. Only the address of the registrations
// is kept, so they must outlive the feeding.
void CCallbackObjects::Attach(IUnknown* target, const CNameRequests& registrations, LONG languages) {
    m_pTarget = target;
    m_pRegistrations = &registrations;
    m_SoundPositions.Create(languages);
}

void CCallbackObjects::RevokeAll() {
    // An object's destructor may still call its region.
    m_bCallbacksOn = false;
    for (RegionCallbackRecord& record : m_Callbacks) {
        m_Table.RevokeInterface(&record.Cookie);
    }
}

HRESULT CCallbackObjects::SetName(BSTR name) {
    return zel::Guarded([&] {
        zel::ZelComBSTR copy(name);
        const std::scoped_lock lock(m_Lock);
        // Stays set until a refresh has read the list for the current name. A change from A to B
        // and back to A therefore still costs one new reading.
        m_bRenamed = m_bRenamed || copy != m_bstrName;
        m_bstrName = std::move(copy);
        // Without a name Feed returns at once, even before taking the lock.
        m_bCallbacksOn = !m_bstrName.View().empty();
        return S_OK;
    });
}

template <class Callback, class... Parameters>
void CCallbackObjects::Feed(CNamedRegionCallbackType type, HRESULT (STDMETHODCALLTYPE Callback::*method)(Parameters...),
                            std::type_identity_t<Parameters>... arguments) {
    if (!m_bCallbacksOn) {
        return;
    }
    const std::scoped_lock lock(m_Lock);
    // An object may call its region, which can lead back here on the same thread. Only the
    // outermost call refreshes, because adding or erasing records would invalidate the iterators
    // of the loop that is still running further out.
    const bool nested = std::exchange(m_bFeeding, true);
    const zel::ScopeExit done([&] { m_bFeeding = nested; });
    if (!nested) {
        // The result is ignored: if the refresh fails, the objects already known are still fed.
        zel::Guarded([&] { return RefreshRegionCallbacks(); });
    }
    for (RegionCallbackRecord& record : std::views::reverse(m_Callbacks)) {
        if (record.Failed || record.Cookie == 0 || record.Type != type) {
            continue;
        }
        zel::ZelComPtr<Callback> callback;
        if (m_Table.GetInterface(record.Cookie, callback) != S_OK || (callback.Get()->*method)(arguments...) != S_OK) {
            // One answer other than S_OK shuts the object out for good: it is neither fed nor
            // started again as long as its registration stays listed.
            record.Failed = true;
        }
    }
}

template <class First, class Other, class... Arguments>
void CCallbackObjects::FeedSound(First firstLanguage, Other otherLanguage, LONG language, Arguments... arguments) {
    // Language 0 goes through the interface that has no language parameter; the others pass their
    // index first.
    if (language == 0) {
        Feed(NamedRegionCallbackType_Sound, firstLanguage, arguments...);
    } else {
        Feed(NamedRegionCallbackType_Sound, otherLanguage, language, arguments...);
    }
}

void CCallbackObjects::OnShot(const CTitleShotInfoEx& info, ULONG cb, BYTE* picture) {
    Feed(NamedRegionCallbackType_Video, &IZelTitleRegionVideoCallback::RegionVideoCallbackProc, info.ShotNumber,
         info.dx, info.dy, info.DataType, static_cast<LONG>(cb), picture);
}

void CCallbackObjects::OnSoundShot(LONG language, LONG shot) {
    const std::scoped_lock lock(m_Lock);
    // The position restarts before the feed, so that an object started by this very call is
    // brought level with the new shot and not the old one.
    m_SoundPositions.Restart(language, shot);
    FeedSound(&IZelTitleRegionSoundCallback::SetSoundShot, &IZelTitleRegionSoundCallbackLng::SetSoundShot, language,
              shot);
}

// Sound and silence are counted after they are fed: an object that starts on the way must not get them twice.
void CCallbackObjects::OnSound(LONG language, ULONG cb, BYTE* samples) {
    // Held over both the feed and the count, so that no other thread can start an object between
    // them.
    const std::scoped_lock lock(m_Lock);
    FeedSound(&IZelTitleRegionSoundCallback::AddSound, &IZelTitleRegionSoundCallbackLng::AddSound, language, cb,
              samples);
    m_SoundPositions.Advance(language, cb);
}

void CCallbackObjects::OnSilence(LONG language, ULONG cb) {
    const std::scoped_lock lock(m_Lock);
    FeedSound(&IZelTitleRegionSoundCallback::AddSilence, &IZelTitleRegionSoundCallbackLng::AddSilence, language, cb);
    m_SoundPositions.Advance(language, cb);
}

void CCallbackObjects::OnCustomData(LONG type, LONG language, LONGLONG shot, BYTE* data, ULONG cb) {
    Feed(NamedRegionCallbackType_CustomData, &IZelTitleRegionCustomDataCallback::AddCustomDataBuff, type, language,
         shot, data, cb);
}

HRESULT CCallbackObjects::RefreshRegionCallbacks() {
    const uint64_t now = zel::OsGetTickCount64();
    if (!m_bCallbacksOn || now - m_nLastCallbacksRefresh < kRefreshPeriodMs) {
        return S_OK;
    }
    // Noted before the requests, so that a failing one is also repeated only after the period.
    // After a refresh at 10000 ms, calls up to 11999 return at once and the one at 12000 asks
    // again.
    m_nLastCallbacksRefresh = now;

    // A copy, because the region may be renamed during any of the calls below.
    const zel::ZelComBSTR name = m_bstrName;
    ULONG version = 0;
    ZEL_RETURN_IF_NOT_OK(ReadVersion(name.Get(), version));
    if (version == m_nCallbacksVersion && !m_bRenamed) {
        return S_OK;
    }
    RegionCallbackListEntry* list = nullptr;
    LONG count = 0;
    ZEL_RETURN_IF_NOT_OK(m_pRegistrations->GetRegionCallbacksList(name.Get(), &list, &count));
    const std::span entries(list, static_cast<size_t>(count));
    const zel::ScopeExit freeList([&] { FreeList(entries); });
    // This version was read before the list. If a registration changed in between, the list is
    // newer than its version, and the next refresh merely reads it once more; the other order
    // could miss the change.
    m_nCallbacksVersion = version;
    // True again if the region got another name during the requests, so the next refresh reads the
    // list for that one.
    m_bRenamed = name != m_bstrName;

    MatchRecords(entries);
    DropAndStartRecords(name.Get());
    return S_OK;
}

HRESULT CCallbackObjects::ReadVersion(BSTR name, ULONG& version) const {
    // The block shows the former name's version until the next frame.
    version = m_bRenamed ? 0 : m_Block.CallbacksVersion();
    // Zero means that the block has no version to offer, and only then is the request made.
    if (version == 0) {
        LONG asked = 0;
        ZEL_RETURN_IF_NOT_OK(m_pRegistrations->GetRegionCallbacksVersion(name, &asked));
        version = static_cast<ULONG>(asked);
    }
    return S_OK;
}

void CCallbackObjects::MatchRecords(std::span<const RegionCallbackListEntry> entries) {
    for (RegionCallbackRecord& record : m_Callbacks) {
        record.Listed = false;
    }
    for (const RegionCallbackListEntry& entry : entries) {
        // A known Id keeps its record, with its running object or its failure. An Id that is
        // listed twice finds the record just added and gets no second one.
        const auto known = std::ranges::find(m_Callbacks, entry.Id, &RegionCallbackRecord::Id);
        if (known != m_Callbacks.end()) {
            known->Listed = true;
        } else {
            m_Callbacks.push_back({entry.Type, entry.Id, entry.Clsid, zel::ZelComBSTR(entry.InitStr)});
        }
    }
}

void CCallbackObjects::DropAndStartRecords(BSTR name) {
    for (RegionCallbackRecord& record : std::views::reverse(m_Callbacks)) {
        if (!record.Listed) {
            m_Table.RevokeInterface(&record.Cookie);
        } else if (!record.Failed && record.Cookie == 0) {
            record.Failed = Start(record, name) != S_OK;
        }
    }
    // Erased only after the loop, since starting or revoking an object can run its code, and the
    // loop needs the records to stay in place.
    std::erase_if(m_Callbacks, [](const RegionCallbackRecord& record) { return !record.Listed; });
}

// The cookie comes last. Until then Feed passes the record over, even when the object calls its
// region while being initialized, so a sound object is brought level before it gets any sound. If
// a step fails, the pointer releases the object and the caller marks the record as failed.
HRESULT CCallbackObjects::Start(RegionCallbackRecord& record, BSTR name) const {
    zel::ZelComPtr<IZelTitleRegionInitCallback> callback;
    ZEL_RETURN_IF_NOT_OK(zel::CreateFromDllByClsid(callback, record.Clsid));
    ZEL_RETURN_IF_NOT_OK(callback->RegionInitCallback(name, &record.Id, record.InitStr.Get(), m_pTarget));
    if (record.Type == NamedRegionCallbackType_Sound) {
        ZEL_RETURN_IF_NOT_OK(m_SoundPositions.BringLevel(callback.Get()));
    }
    return m_Table.RegisterInterface(callback.Get(), &record.Cookie);
}

}  // namespace zeltv
