/*
 * Tells clients how many regions a target has and gives a record of state, sound, owner and queue
 * for each. GetRegionsTestInfo works in two stages. Under the target's lock, ReadRegion takes a
 * snapshot of the regions; once the lock is released, the snapshots are completed with names,
 * owner details and what the board's callbacks answer. Only when all are complete does HandOut
 * pass the strings to the caller.
 */
#include "server/target/surface_diagnostics.h"

#include <fmt/xchar.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "framework/component_loader.h"
#include "server/target/connections.h"

namespace zeltv {
namespace {

// The status line shows whole kibibytes, rounded down: 1536 bytes appear as 1 and 1000 as 0.
constexpr LONGLONG kKibibyte = 1024;

// A record under way. It owns its strings until all records are complete.
struct RegionReport {
    CRegionTestInfo record{};
    NamePtr regionName;  // The region's own, to be copied once the target's lock is released.
    zel::ZelComBSTR name;
    zel::ZelComBSTR ownerText;
    zel::ZelComBSTR statusText;
    // Taken along because DescribeOwner and WriteStatusLine need it after the lock is released.
    OwnerPtr owner;
    QueueStats queue;
    LONG quality = 0;
    LONG qualityShotsLeft = 0;
    double secondaryVolume = 1.0;
};

// Most flags are read from the region itself, but the cover and the custom data source are roles
// in the whole frame, found by comparing the region's id with the one that the cell names.
ULONG FlagsOf(CRegion& region, const CCompositionCell& wholeFrame) {
    const std::pair<bool, ULONG> flags[] = {
        {region.Placement().IsActive(), ZelRegionTest_Active},
        {region.Placement().IsRunning(), ZelRegionTest_Running},
        {region.Naming().m_bHeldByName, ZelRegionTest_HeldByName},
        {region.Role().m_bBackground, ZelRegionTest_Background},
        {region.Role().m_bHeldHidden, ZelRegionTest_Hidden},
        {region.Role().m_bHeldPicture, ZelRegionTest_BoardPicture},
        {region.FifoId() == wholeFrame.CoverId(), ZelRegionTest_OpaqueCover},
        {region.Naming().m_bSelectedSource, ZelRegionTest_SelectedSource},
        {!region.Signal().IsStable(), ZelRegionTest_Unstable},
        {region.NoWaitShot(), ZelRegionTest_NoWaitShot},
        {region.WaitsForShot(), ZelRegionTest_WaitsForShot},
        {region.WithSound([](const CRegionSound& sound) { return sound.IsStarved(); }), ZelRegionTest_SoundStarved},
        {region.Role().m_bBadSignal, ZelRegionTest_BadSignal},
        {region.FifoId() == wholeFrame.CustomDataSourceId(), ZelRegionTest_CustomDataSource},
    };
    ULONG all = 0;
    for (const auto& [isSet, flag] : flags) {
        all |= isSet ? flag : 0;
    }
    return all;
}

// Runs under the target's lock, so calls to the board and copies of strings are left for later.
RegionReport ReadRegion(CRegion& region, const CCompositionCell& wholeFrame) {
    RegionReport report;
    const CRegionInfo info = region.GetParameters();
    CRegionTestInfo& record = report.record;
    record.FifoId = region.FifoId();
    record.CurrShot = info.CurrShot;
    record.ShownShot = static_cast<LONG>(region.Shown().ShownShot());
    record.GlobalShot = info.GlobalShot;
    record.Flags = FlagsOf(region, wholeFrame);
    region.WithSound([&](const CRegionSound& sound) {
        sound.Channel(0)->GetMute(0, &record.SoundMute);
        sound.Channel(0)->GetVolume(0, &record.SoundVolume);
    });
    record.Reserved2 = LONG_MAX;
    record.alfa = info.alfa;
    record.ToAlfa = info.ToAlfa;
    record.AlfaStartShot = static_cast<LONG>(region.Placement().Transition().m_nAlfaStartShot);
    record.AlfaEndShot = static_cast<LONG>(region.Placement().Transition().m_nAlfaEndShot);
    record.x0 = info.x0;
    record.y0 = info.y0;
    record.x1 = info.x1;
    record.y1 = info.y1;
    record.z = info.z;

    report.regionName = region.Naming().m_pName;
    report.owner = region.Owner();
    report.queue = region.GetFifoStats();
    report.quality = region.Signal().Quality();
    // Counted from the region's global shot: a quality that holds until 120 has 20 shots left at
    // shot 100, and a negative number means that the end has passed.
    report.qualityShotsLeft = static_cast<LONG>(region.Signal().QualityUntil() - info.GlobalShot);
    report.secondaryVolume = region.SecondaryVolume();
    return report;
}

void DescribeOwner(RegionReport& report) {
    zel::ZelComPtr<IZelResourcesOwnersInfoCollection> collection;
    // If the collection cannot be created, the owner fields stay as they were initialised and the
    // rest of the record is still delivered.
    if (zel::CreateFromDllByClsid(collection, zeltk::CLINFO_ZelResourcesOwnersInfoCollection.clsid) == S_OK) {
        ReportOwner(report.owner, *collection);
        GUID id{};
        zel::ZelComBSTR ownerName;
        // The collection is new and was given just this owner, so entry 0 is read. The id and the
        // owner's name are fetched but not reported.
        collection->GetOwnerInfo(0, &id, report.ownerText.Put(), &report.record.OwnerValue, ownerName.Put());
    }
}

void WriteStatusLine(const CBoardCallbacks& board, RegionReport& report) {
    zel::ZelComBSTR captureObject;
    const auto callback = board.Get<IZelExternalCaptureObjectNameCallback>();
    // The board is asked only about a region that has a name. Without one, or if the call fails,
    // the CN field stays empty.
    if (callback && !zel::TextOf(report.name.Get()).empty() &&
        FAILED(callback->GetExternalCaptureObjectName(report.name.Get(), captureObject.Put()))) {
        captureObject.Clear();
    }
    const QueueStats& queue = report.queue;
    // CBack shows Y while the owner has not been released and N afterwards.
    report.statusText =
        fmt::format(L"Fr={}, Fifo={}/{}/{}/{}, Signal={}/{}, SecVol={} Ref={}, CBack={} CN={}", queue.shots,
                    queue.size / kKibibyte, queue.used / kKibibyte, queue.free / kKibibyte,
                    queue.largestShot / kKibibyte, report.quality, report.qualityShotsLeft, report.secondaryVolume, 1,
                    report.owner->IsReleased() == 0 ? L"Y" : L"N", zel::TextOf(captureObject.Get()));
}

// Of a region that shows nothing of its own, only the board knows the real state.
void TakeStatsFromBoard(const CBoardCallbacks& board, RegionReport& report) {
    CRegionTestInfo& record = report.record;
    CNamedRegionStats stats{};
    const auto callback = board.Get<IZelTitleHardRegionsCallback>();
    // The board's figures replace the snapshot's only for a hidden region and only on S_OK. Flags,
    // position and owner are kept in either case.
    if ((record.Flags & ZelRegionTest_Hidden) != 0 && callback &&
        callback->GetRegionStats(report.name.Get(), &stats) == S_OK) {
        record.CurrShot = stats.CurrShot;
        record.ShownShot = stats.LastUsedDataShot;
        record.GlobalShot = stats.GlobalShot;
        record.alfa = stats.alfa;
        record.SoundMute = stats.SoundMute;
        record.SoundVolume = stats.SoundVolume;
    }
}

// Detach takes the strings out of the report, so that they are not freed with it; from here on the
// caller must free them.
CRegionTestInfo HandOut(RegionReport& report) {
    report.record.Name = report.name.Detach();
    report.record.OwnerText = report.ownerText.Detach();
    report.record.StatusText = report.statusText.Detach();
    return report.record;
}

}  // namespace

STDMETHODIMP CSurfaceDiagnostics::GetRegionCount(LONG* pCount) {
    return zel::Locked(m_Board.TargetLock(), [&] { return zel::Answer(pCount, m_Regions.Count()); });
}

STDMETHODIMP CSurfaceDiagnostics::GetRegionsTestInfo(LONG MaxCount, CRegionTestInfo* pRecords, LONG* pCount) {
    if (MaxCount <= 0) {
        return E_INVALIDARG;
    }
    if (zel::AnyNull(pRecords, pCount)) {
        return E_POINTER;
    }
    // Cleared before the work starts, so that the caller finds empty records beyond the last
    // region, and throughout if a later step fails.
    std::fill_n(pRecords, MaxCount, CRegionTestInfo{});

    std::vector<RegionReport> reports;
    ZEL_RETURN_IF_NOT_OK(zel::Locked(m_Board.TargetLock(), [&] {
        m_Regions.ForEach([&](CRegion& region) {
            // With 5 regions and a MaxCount of 3, the first 3 are recorded and the count handed
            // out is 3, not 5.
            if (std::ssize(reports) < MaxCount) {
                reports.push_back(ReadRegion(region, m_Plan.TargetCell()));
            }
        });
        return S_OK;
    }));
    return zel::Guarded([&] {
        for (RegionReport& report : reports) {
            // Comes first, as WriteStatusLine and TakeStatsFromBoard ask the board about the
            // region by this name.
            report.name = zel::ZelComBSTR::CopyOf(report.regionName ? report.regionName->Get() : nullptr);
            WriteStatusLine(m_Board, report);
            DescribeOwner(report);
            TakeStatsFromBoard(m_Board, report);
        }
        // Runs after the loop, so that a failure midway leaves the strings with the reports, which
        // free them.
        std::ranges::transform(reports, pRecords, HandOut);
        return zel::Answer(pCount, reports.size());
    });
}

}  // namespace zeltv
