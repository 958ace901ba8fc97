#include "tests/server/names/name_scene.h"

#include <algorithm>

namespace zeltest {

std::vector<int16_t> ShotOf(Tone tone) {
    constexpr int kShotFrames = 48000 / 25;
    std::vector<int16_t> samples;
    for (int frame = 0; frame < kShotFrames; ++frame) {
        samples.insert(samples.end(), {tone.first, tone.second});
    }
    return samples;
}

void Play(const Region& region, const Track& track, Tone tone) {
    track.GoToShot(region.NextShot());
    track.Add(ShotOf(tone));
}

std::ostream& operator<<(std::ostream& stream, const SignalState& state) {
    return stream << testing::PrintToString(state.source) << ", quality " << state.quality << ", " << state.delay
                  << " behind";
}

Region NameScene::AddNamed(const std::wstring& name, const Rect& rect, LONG z, Pixel colour) const {
    const Region region = client.AddRegion(rect, z);
    region.Name(name);
    region.Show(Picture::Solid(rect.Width(), rect.Height(), colour));
    return region;
}

Tone NameScene::Listen() {
    board.Log().sound.clear();
    board.Render();
    const std::vector<int16_t> samples = board.Log().Samples<int16_t>();
    const Tone tone{samples.at(0), samples.at(1)};
    EXPECT_TRUE(samples == ShotOf(tone));
    return tone;
}

CNamedRegionStats NameScene::StatsOf(const std::wstring& name) const {
    CNamedRegionStats stats{};
    Require(names->GetRegionStats(Bstr(name), &stats), "GetRegionStats");
    return stats;
}

SignalState NameScene::SignalOf(const std::wstring& name) const {
    SignalState state;
    BSTR source = nullptr;
    Require(names2->GetSignalState(Bstr(name), &source, &state.quality, &state.delay), "GetSignalState");
    state.source = Taken(source);
    return state;
}

ULONG NameScene::OptionsOf(const std::wstring& name) const {
    ULONG options = 0;
    ULONG ioState = 1;
    Require(inputs->GetRegionStatsExt(Bstr(name), &options, &ioState), "GetRegionStatsExt");
    EXPECT_EQ(ioState, 0U);
    return options;
}

LONG NameScene::VersionOf(const std::wstring& name) const {
    LONG version = -1;
    Require(names->GetRegionCallbacksVersion(Bstr(name), &version), "GetRegionCallbacksVersion");
    return version;
}

Texts NameScene::NameList(LONG room, bool extended) const {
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

LONG NameScene::NameCount(bool extended) const {
    LONG count = -1;
    Require(extended ? inputs->GetNamedRegionCountExt(&count) : names->GetNamedRegionCount(&count),
            "Counting the names");
    return count;
}

std::wstring Taken(BSTR text) {
    zel::ZelComBSTR owned;
    *owned.Put() = text;
    return std::wstring(owned.View());
}

}  // namespace zeltest
