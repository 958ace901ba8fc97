#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <type_traits>
#include <vector>

#include "client/region/region_info_reader.h"
#include "client/region/sound_positions.h"
#include "client/target/name_requests.h"
#include "framework/com_bstr.h"
#include "framework/git_wrapper.h"
#include "framework/os_services.h"

namespace zeltv {

// One registration of a region's name, and the object that the region runs for it.
struct RegionCallbackRecord {
    CNamedRegionCallbackType Type;
    GUID Id;
    GUID Clsid;
    zel::ZelComBSTR InitStr;
    DWORD Cookie = 0;  // 0 until the object is started.
    bool Listed = true;
    bool Failed = false;  // The object is never started or called again.
};

// Runs the callback objects that any client has registered for a region's name, and repeats to them what the server
// accepted. It owns the objects. The region's lock guards it and is held while they are called, so their calls never
// overlap; an object may call back into its region.
class CCallbackObjects {
public:
    CCallbackObjects(std::recursive_mutex& lock, const zel::CGITWrapper& table, const CRegionInfoReader& block)
        : m_Lock(lock), m_Table(table), m_Block(block) {}

    // The region keeps the target alive.
    void Attach(IUnknown* target, const CNameRequests& registrations, LONG languages);
    void RevokeAll();

    // An empty name turns the callbacks off.
    HRESULT SetName(BSTR name);
    bool HasName() const { return m_bCallbacksOn; }

    void OnShot(const CTitleShotInfoEx& info, ULONG cb, BYTE* picture);
    void OnSoundShot(LONG language, LONG shot);
    void OnSound(LONG language, ULONG cb, BYTE* samples);
    void OnSilence(LONG language, ULONG cb);
    void OnCustomData(LONG type, LONG language, LONGLONG shot, BYTE* data, ULONG cb);

private:
    template <class Callback, class... Parameters>
    void Feed(CNamedRegionCallbackType type, HRESULT (STDMETHODCALLTYPE Callback::*method)(Parameters...),
              std::type_identity_t<Parameters>... arguments);
    template <class First, class Other, class... Arguments>
    void FeedSound(First firstLanguage, Other otherLanguage, LONG language, Arguments... arguments);

    HRESULT RefreshRegionCallbacks();
    HRESULT ReadVersion(BSTR name, ULONG& version) const;
    void MatchRecords(std::span<const RegionCallbackListEntry> entries);
    void DropAndStartRecords(BSTR name);
    HRESULT Start(RegionCallbackRecord& record, BSTR name) const;

    std::recursive_mutex& m_Lock;
    const zel::CGITWrapper& m_Table;
    const CRegionInfoReader& m_Block;
    IUnknown* m_pTarget = nullptr;
    const CNameRequests* m_pRegistrations = nullptr;

    ULONG m_nCallbacksVersion = 0;
    uint64_t m_nLastCallbacksRefresh = zel::OsGetTickCount64();
    std::atomic<bool> m_bCallbacksOn = false;
    zel::ZelComBSTR m_bstrName{L""};
    // The records are another name's. Versions count per name, so an equal one proves nothing.
    bool m_bRenamed = false;
    // The records are being walked, so a call that comes back into the region must not refresh them.
    bool m_bFeeding = false;
    std::vector<RegionCallbackRecord> m_Callbacks;
    CSoundPositions m_SoundPositions;
};

}  // namespace zeltv
