#pragma once

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "framework/com_bstr.h"
#include "framework/com_object.h"
#include "framework/os_services.h"
#include "interfaces/title_interfaces.h"

// Objects that answer from their arguments alone, so that a caller in another process can tell what arrived. Between
// them they take each kind of parameter that the interfaces have.
namespace zeltest {

// The answer of the methods that add no further kind. A call that reaches the wrong slot shows as this.
inline constexpr HRESULT kWrongMethod = E_UNEXPECTED;

inline BSTR Joined(BSTR text, LONGLONG number) {
    return zel::ZelComBSTR(std::wstring(zel::TextOf(text)) + std::to_wstring(number)).Detach();
}

class CTargetMirror : public zel::ZelComObjectRoot<CTargetMirror, &zel::CLINFO_NULL>,
                      public IZelTitleServerTarget,
                      public IZelTitleServerTargetTimesEx,
                      public IZelTitleServerSoundTargetLngM,
                      public IZelTitleServerCustomDataTargetLng2,
                      public IZelTitleServerSurface,
                      public IZelTitleServerSurfaceTest,
                      public IZelTitleServerMiscProperties {
public:
    using Interfaces =
        zel::InterfaceList<IZelTitleServerTarget, IZelTitleServerTargetTimesEx, IZelTitleServerSoundTargetLng,
                           IZelTitleServerSoundTargetLngM, IZelTitleServerCustomDataTargetLng2, IZelTitleServerSurface,
                           IZelTitleServerSurfaceTest, IZelTitleServerMiscProperties>;

    STDMETHODIMP GetTargetParams(CTargetParams* params) override { return zel::Answer(params, m_Params); }
    STDMETHODIMP SetTargetParams(CTargetParams* params) override { return zel::Answer(&m_Params, *params); }
    STDMETHODIMP AdvanceShots(LONG) override { return kWrongMethod; }
    STDMETHODIMP RenderShot(IZelTitleRenderHelper_1* helper) override {
        std::vector<BYTE> frame(size_t{4} * m_Params.m_DX * m_Params.m_DY);
        std::iota(frame.begin(), frame.end(), BYTE{0});
        const auto size = static_cast<LONG>(frame.size());
        return helper->PutShot(m_Params.m_DX, m_Params.m_DY, m_Params.m_DX * 4, size, frame.data());
    }
    STDMETHODIMP RenderShot2(IUnknown*, LONG) override { return kWrongMethod; }

    STDMETHODIMP SetTargetAnchorTimes(ULONGLONG, LONG, ULONGLONG, ULONGLONG) override { return kWrongMethod; }
    STDMETHODIMP GetTargetAnchorTimes(ULONGLONG*, ULONG*, ULONGLONG*, ULONGLONG*) override { return kWrongMethod; }
    STDMETHODIMP AdvanceShotsEx(ULONGLONG render, ULONGLONG show) override {
        m_nRender = render;
        return zel::Answer(&m_nShow, show);
    }
    STDMETHODIMP GetTargetTimes(ULONGLONG* render, ULONGLONG* show) override {
        *render = m_nRender;
        return zel::Answer(show, m_nShow);
    }

    STDMETHODIMP GetLngsCount(LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetLngName(LONG, BSTR*) override { return kWrongMethod; }
    STDMETHODIMP AddLng(BSTR) override { return kWrongMethod; }
    STDMETHODIMP SetSoundTargetParamsM(CSoundTargetParamsM* sound) override { return zel::Answer(&m_Sound, *sound); }
    STDMETHODIMP SetSoundLngParams(LONG, CSoundTargetParamsM*) override { return kWrongMethod; }
    STDMETHODIMP GetSoundLngParams(LONG, CSoundTargetParamsM* sound) override { return zel::Answer(sound, m_Sound); }

    STDMETHODIMP GetCustomDataTypesCount(LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetCustomDataTypeName(LONG, BSTR*) override { return kWrongMethod; }
    STDMETHODIMP AddCustomDataType(BSTR, ULONG, ULONG) override { return kWrongMethod; }
    STDMETHODIMP GetCustomDataLngsCount(BSTR type, LONG* count) override {
        return zel::Answer(count, SysStringByteLen(type));
    }
    STDMETHODIMP GetCustomDataLngName(BSTR type, LONG index, BSTR* name) override {
        return zel::Answer(name, Joined(type, index));
    }
    STDMETHODIMP AddCustomDataLng(BSTR, BSTR) override { return kWrongMethod; }
    STDMETHODIMP SetCustomDataHelper(BSTR, IUnknown*) override { return kWrongMethod; }
    STDMETHODIMP SetCustomDataScaner(BSTR, IUnknown*) override { return kWrongMethod; }

    STDMETHODIMP GetActiveRegionCount(LONG*) override { return kWrongMethod; }
    // Fills the first record alone, and tells in the count which limit arrived.
    STDMETHODIMP GetActiveRegionsList(LONG most, CRegionInfo* list, LONG* count) override {
        if (most > 0) {
            list[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        }
        return zel::Answer(count, most);
    }
    STDMETHODIMP CreateTitleRectRegion(IUnknown* holder, CTitleFifoId* id, IUnknown** region) override {
        m_FifoId = *id;
        return zel::Answer(region, zel::ZelComPtr<IUnknown>(holder).Detach());
    }

    STDMETHODIMP GetRegionCount(LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetRegionsTestInfo(LONG most, CRegionTestInfo* records, LONG* count) override {
        for (LONG i = 0; i < most; ++i) {
            records[i] = {};
            records[i].FifoId = m_FifoId;
            records[i].SoundVolume = i / 4.0;
            records[i].StatusText = Joined(nullptr, i);
        }
        return zel::Answer(count, most);
    }

    STDMETHODIMP SetProperty(ZelServerTargetProperty, LONG) override { return kWrongMethod; }
    STDMETHODIMP GetProperty(ZelServerTargetProperty index, LONG* value) override { return zel::Answer(value, index); }

private:
    CTargetParams m_Params{};
    CSoundTargetParamsM m_Sound{};
    CTitleFifoId m_FifoId{};
    ULONGLONG m_nRender = 0;
    ULONGLONG m_nShow = 0;
};

class CNamesMirror : public zel::ZelComObjectRoot<CNamesMirror, &zel::CLINFO_NULL>, public IZelTitleServerNamedRegions {
public:
    using Interfaces = zel::InterfaceList<IZelTitleServerNamedRegions>;

    STDMETHODIMP GetNamedRegionCount(LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetNamedRegionsList(LONG most, BSTR* names, LONG* count) override {
        *count = std::clamp<LONG>(most, 0, 2);
        std::generate_n(names, *count, [i = 0]() mutable { return Joined(nullptr, i++); });
        return S_OK;
    }
    // Paints the first dx bytes alone.
    STDMETHODIMP GetPreviewRegionShot(BSTR, LONG dx, LONG, CTitleShotDataType type, LONG cb, BYTE* picture) override {
        std::fill_n(picture, std::min(dx, cb), static_cast<BYTE>(type));
        return cb < 0 ? E_INVALIDARG : S_OK;
    }
    STDMETHODIMP GetSoundRegionLevels(BSTR, LONG most, LONG* count, LONG*, LONG*, double* levels) override {
        std::for_each_n(levels, std::max<LONG>(most, 0), [](double& level) { level /= 2; });
        return zel::Answer(count, most);
    }
    STDMETHODIMP GetRegionStats(BSTR, CNamedRegionStats* stats) override { return zel::Answer(stats, m_Stats); }
    STDMETHODIMP AnimateRegionAlfa(BSTR, LONG, LONG, LONG) override { return kWrongMethod; }
    STDMETHODIMP AnimateRegionVolume(BSTR, double volume, LONG from, LONG to) override {
        m_Stats.SoundVolume = volume;
        m_Stats.CurrShot = from;
        return zel::Answer(&m_Stats.z, to);
    }
    STDMETHODIMP SetAlfa(BSTR, LONG) override { return kWrongMethod; }
    STDMETHODIMP SetMute(BSTR, LONG) override { return kWrongMethod; }
    STDMETHODIMP SetVolume(BSTR, double) override { return kWrongMethod; }
    STDMETHODIMP CreateRegionCallback(BSTR, CNamedRegionCallbackType type, GUID* clsid, IUnknown*, IUnknown*,
                                      BSTR text) override {
        if (clsid == nullptr) {
            return E_INVALIDARG;
        }
        m_Callbacks.push_back({type, *clsid, zel::ZelComBSTR::CopyOf(text)});
        return S_OK;
    }
    STDMETHODIMP GetRegionCallbacksVersion(BSTR, LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetRegionCallbacksList(BSTR, RegionCallbackListEntry** list, LONG* count) override {
        *list = static_cast<RegionCallbackListEntry*>(zel::OsTaskMemAlloc(m_Callbacks.size() * sizeof **list));
        std::ranges::transform(m_Callbacks, *list, [](const Callback& callback) {
            return RegionCallbackListEntry{callback.type, IID_IUnknown, callback.clsid, callback.text.Copy()};
        });
        return zel::Answer(count, m_Callbacks.size());
    }
    STDMETHODIMP SendRegionCallbackNotification(BSTR, GUID*, BSTR) override { return kWrongMethod; }
    STDMETHODIMP SetLayout(BSTR, LONG, LONG, LONG, LONG, LONG) override { return kWrongMethod; }
    STDMETHODIMP DeleteNamedContext(BSTR, signed char) override { return kWrongMethod; }
    STDMETHODIMP KeepPictureAlive(BSTR, signed char keep, LONG) override { return zel::Answer(&m_Stats.Active, keep); }
    STDMETHODIMP KeepPictureAlive3(BSTR, IUnknown*) override { return kWrongMethod; }

private:
    struct Callback {
        CNamedRegionCallbackType type;
        GUID clsid;
        zel::ZelComBSTR text;
    };

    CNamedRegionStats m_Stats{};
    std::vector<Callback> m_Callbacks;
};

class CRegionMirror : public zel::ZelComObjectRoot<CRegionMirror, &zel::CLINFO_NULL>, public IZelTitleRegionEx {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegion, IZelTitleRegionEx>;

    STDMETHODIMP SetParameters(CZelTitleRegionPlacementFlds fields, CZelTitleRegionPlacementFlds* refused,
                               CRegionInfo* info) override {
        *refused = static_cast<CZelTitleRegionPlacementFlds>(fields & info->GlobalShot);
        return S_FALSE;
    }
    STDMETHODIMP GetParameters(CRegionInfo*) override { return kWrongMethod; }
    STDMETHODIMP SetActive(LONG, LONG, LONG) override { return kWrongMethod; }
    STDMETHODIMP GetActive(LONG*, LONG*) override { return kWrongMethod; }
    STDMETHODIMP GetShotBuff(ULONG, ULONG, BYTE**, ULONG*, LONG) override { return kWrongMethod; }
    STDMETHODIMP ConfirmShotSize(ULONG, ULONG, CTitleShotInfo* info) override { return info->dy; }
    STDMETHODIMP FlushShots(LONG) override { return kWrongMethod; }
    STDMETHODIMP FlushAllShots() override { return kWrongMethod; }
    STDMETHODIMP ConfirmShotSizeEx(ULONG, ULONG, CTitleShotInfoEx* info) override {
        return zel::Answer(&info->SequenceNumber, info->ShowLastFullShot);
    }
};

// The board's side. Its methods without outputs answer with a small sum of what they were given.
class CBoardMirror : public zel::ZelComObjectRoot<CBoardMirror, &zel::CLINFO_NULL>,
                     public IZelTitleRenderHelper_1,
                     public IZelTitleRenderHelper_4,
                     public IZelTitleRenderSoundHelperLng,
                     public IZelTitleCustomDataScaner {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRenderHelper_1, IZelTitleRenderHelper_4,
                                          IZelTitleRenderSoundHelperLng, IZelTitleCustomDataScaner>;

    STDMETHODIMP PutShot(LONG, LONG, LONG, LONG cb, BYTE* frame) override {
        return std::accumulate(frame, frame + cb, 0);
    }
    STDMETHODIMP ComposeRegions(BYTE* regions, LONG count) override {
        CRenderRegionInfo last{};
        if (count > 0) {
            std::memcpy(&last, regions + (count - 1) * sizeof last, sizeof last);
        }
        return last.Reserved;
    }
    STDMETHODIMP PutSoundLng(LONG languages, LONG shots, CShotSoundBlock** tables) override {
        // The stub leaves the pointers in the message, where they are aligned to four bytes only.
        CShotSoundBlock* table = nullptr;
        std::memcpy(&table, reinterpret_cast<BYTE*>(tables + languages - 1), sizeof(void*));
        const CShotSoundBlock& last = table[shots - 1];
        return last.m_DataSize + *last.m_pData;
    }

    STDMETHODIMP SetName(BSTR) override { return kWrongMethod; }
    STDMETHODIMP SetCustomDataSource(BSTR, LONG, LONG, LONGLONG, CTitleFifoId*) override { return kWrongMethod; }
    STDMETHODIMP AddCustomData(BSTR, LONG, LONG, LONGLONG, BSTR, CTitleFifoId*, CCustomDataRecord* item) override {
        m_Item.assign(item->Data, item->Data + item->cb);
        return S_OK;
    }
    STDMETHODIMP GetCustomData(BSTR type, LONG, LONG, LONGLONG shot, BSTR* name, CTitleFifoId* id,
                               CCustomDataRecord* item) override {
        *name = Joined(type, shot);
        std::swap(id->Low, id->High);
        *item = {static_cast<BYTE*>(zel::OsTaskMemAlloc(m_Item.size())), static_cast<ULONG>(m_Item.size()), 0};
        std::ranges::reverse_copy(m_Item, item->Data);
        return S_OK;
    }

private:
    std::vector<BYTE> m_Item;
};

}  // namespace zeltest
