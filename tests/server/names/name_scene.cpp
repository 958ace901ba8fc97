/*
 * Implements the helpers that the name tests use to feed a board and read it back. Regions get
 * pictures and tones, a frame is rendered, and the names' state is then fetched through the
 * board's interfaces as plain values or as text that two boards can be compared by. Calls that
 * fail go through Require, so callers get results without checking codes. Strings handed out by
 * the board pass through Taken, which frees them.
 */
#include "tests/server/names/name_scene.h"

#include <fmt/xchar.h>

#include <algorithm>
#include <span>

namespace zeltest {

// One shot at 48000 Hz and 25 shots a second is 1920 frames, so 3840 interleaved samples. It fits
// only boards of that format.
std::vector<int16_t> ShotOf(Tone tone) {
    constexpr int kShotFrames = 48000 / 25;
    std::vector<int16_t> samples;
    for (int frame = 0; frame < kShotFrames; ++frame) {
        samples.insert(samples.end(), {tone.first, tone.second});
    }
    return samples;
}

void Play(const Region& region, const Track& track, Tone tone) {
    // Moves the track to the region's next shot first, so that the tone lands there and not where
    // earlier sound ended.
    track.GoToShot(region.NextShot());
    track.Add(ShotOf(tone));
}

std::ostream& operator<<(std::ostream& stream, const SignalState& state) {
    return stream << testing::PrintToString(state.source) << ", quality " << state.quality << ", " << state.delay
                  << " behind";
}

std::wstring Describe(const CNamedRegionStats& s) {
    return fmt::format(
        L"shot {}, shows {} at {}, active {}, running {}, mute {}, volume {}, alfa {}, ({}, {}, {}, {}) {}", s.CurrShot,
        s.LastUsedDataShot, s.GlobalShot, s.Active, s.Running, s.SoundMute, s.SoundVolume, s.alfa, s.x0, s.y0, s.x1,
        s.y1, s.z);
}

// The owner is not part of the text, so comparing descriptions does not notice a difference in it.
std::wstring Describe(const Report& report) {
    const CRegionTestInfo& r = report.record;
    return fmt::format(
        L"{}: shot {}, shows {} at {}, flags {:#x}, mute {}, volume {}, alfa {} to {} from {} to {}, "
        L"({}, {}, {}, {}) {}, {}",
        report.name, r.CurrShot, r.ShownShot, r.GlobalShot, r.Flags, r.SoundMute, r.SoundVolume, r.alfa, r.ToAlfa,
        r.AlfaStartShot, r.AlfaEndShot, r.x0, r.y0, r.x1, r.y1, r.z, report.status);
}

Region NameBoard::AddNamed(const std::wstring& name, const Rect& rect, LONG z, Pixel colour) const {
    const Region region = client.AddRegion(rect, z);
    region.Name(name);
    region.Show(Picture::Solid(rect.Width(), rect.Height(), colour));
    return region;
}

Tone NameBoard::Listen() {
    // Drops the sound of earlier frames, so that the log holds just the shot rendered next.
    board.Log().sound.clear();
    board.Render();
    const std::vector<int16_t> samples = board.Log().Samples<int16_t>();
    // Takes the first pair as the tone and then expects the whole shot to repeat it, so a volume
    // that changes within the shot fails. With no sound at all, at() throws.
    const Tone tone{samples.at(0), samples.at(1)};
    EXPECT_TRUE(samples == ShotOf(tone));
    return tone;
}

CNamedRegionStats NameBoard::StatsOf(const std::wstring& name) const {
    CNamedRegionStats stats{};
    Require(names->GetRegionStats(Bstr(name), &stats), "GetRegionStats");
    return stats;
}

SignalState NameBoard::SignalOf(const std::wstring& name) const {
    SignalState state;
    BSTR source = nullptr;
    Require(names2->GetSignalState(Bstr(name), &source, &state.quality, &state.delay), "GetSignalState");
    state.source = Taken(source);
    return state;
}

ULONG NameBoard::OptionsOf(const std::wstring& name) const {
    ULONG options = 0;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    ULONG ioState = 1;
    Require(inputs->GetRegionStatsExt(Bstr(name), &options, &ioState), "GetRegionStatsExt");
    EXPECT_EQ(ioState, 0U);
    return options;
}

LONG NameBoard::VersionOf(const std::wstring& name) const {
    LONG version = -1;
    Require(names->GetRegionCallbacksVersion(Bstr(name), &version), "GetRegionCallbacksVersion");
    return version;
}

Texts NameBoard::NameList(LONG room, bool extended) const {
    // One entry more than the room stated; it must still be null afterwards, which shows that the
    // call kept within its room.
    std::vector<BSTR> entries(room + 1);
    LONG count = 0;
    Require(extended ? inputs->GetNamedRegionsListExt(room, entries.data(), &count)
                     : names->GetNamedRegionsList(room, entries.data(), &count),
            "Listing the names");
    EXPECT_EQ(entries.back(), nullptr);
    Texts list(count);
    std::transform(entries.begin(), entries.begin() + count, list.begin(), Taken);
    return list;
}

LONG NameBoard::NameCount(bool extended) const {
    LONG count = -1;
    Require(extended ? inputs->GetNamedRegionCountExt(&count) : names->GetNamedRegionCount(&count),
            "Counting the names");
    return count;
}

std::vector<Report> NameBoard::Inspect(LONG room) const {
    std::vector<CRegionTestInfo> records(room);
    LONG count = -1;
    Require(board.As<IZelTitleServerSurfaceTest>()->GetRegionsTestInfo(room, records.data(), &count),
            "GetRegionsTestInfo");
    std::vector<Report> reports;
    for (const CRegionTestInfo& record : std::span(records).first(count)) {
        // Taken frees the three strings, so the pointers in the copied record are good only for a
        // test against null. Read the texts from the report instead.
        reports.push_back({record, Taken(record.Name), Taken(record.OwnerText), Taken(record.StatusText)});
    }
    return reports;
}

std::wstring Taken(BSTR text) {
    // Owns the string from here on and frees it on return, after the text has been copied. Each
    // BSTR may therefore be passed in only once.
    zel::ZelComBSTR owned;
    *owned.Put() = text;
    return std::wstring(owned.View());
}

}  // namespace zeltest
