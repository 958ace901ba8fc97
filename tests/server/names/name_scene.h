#pragma once

#include <string>
#include <vector>

#include "tests/support/scene.h"

namespace zeltest {

using Texts = std::vector<std::wstring>;

inline constexpr auto kUnknown = ZelTitleRegionSignalState_Unknown;
inline constexpr auto kBad = ZelTitleRegionSignalState_Bad;
inline constexpr auto kModerate = ZelTitleRegionSignalState_Moderate;
inline constexpr auto kGood = ZelTitleRegionSignalState_Good;

// One sample frame, which a steady tone repeats.
using Tone = std::pair<int16_t, int16_t>;

// The samples of one shot of the default sound format.
std::vector<int16_t> ShotOf(Tone tone);
// Makes the tone that of the region's next shot.
void Play(const Region& region, const Track& track, Tone tone);

struct SignalState {
    std::wstring source;
    CZelTitleRegionSignalQuality quality = kUnknown;
    ULONGLONG delay = 0;

    bool operator==(const SignalState&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const SignalState& state);

// Every member, for comparisons that say what differs.
std::wstring Describe(const CNamedRegionStats& stats);

// What the board's diagnostics tell of one region.
struct Report {
    CRegionTestInfo record;
    std::wstring name;
    std::wstring owner;
    std::wstring status;
};

// All but the owner, the identity and the reserved members.
std::wstring Describe(const Report& report);

// A board with stereo sound, its interfaces for names, and a client.
class NameBoard {
public:
    explicit NameBoard(const SoundFormat& sound = {}, const VideoFormat& format = {}) : board(format) {
        board.SetSound(sound);
    }

    // On air, with a picture of one colour that stays.
    Region AddNamed(const std::wstring& name, const Rect& rect, LONG z, Pixel colour = kWhite) const;
    // Renders a frame and gives its sound, which has to be a steady tone.
    Tone Listen();

    CNamedRegionStats StatsOf(const std::wstring& name) const;
    SignalState SignalOf(const std::wstring& name) const;
    ULONG OptionsOf(const std::wstring& name) const;
    // 0 for a name without a record.
    LONG VersionOf(const std::wstring& name) const;
    Texts NameList(LONG room = 16, bool extended = false) const;
    LONG NameCount(bool extended = false) const;
    // Of the first regions, in the order of the target's list.
    std::vector<Report> Inspect(LONG room = 8) const;

    Board board;
    Client client{board};
    const zel::ZelComPtr<IZelTitleServerNamedRegions> names = board.As<IZelTitleServerNamedRegions>();
    const zel::ZelComPtr<IZelTitleServerNamedRegions2> names2 = board.As<IZelTitleServerNamedRegions2>();
    const zel::ZelComPtr<IZelTitleServerIOSettings> inputs = board.As<IZelTitleServerIOSettings>();
};

class NameScene : public testing::Test, public NameBoard {
protected:
    explicit NameScene(const SoundFormat& sound = {}) : NameBoard(sound) {}
};

// Takes over a string that a method has handed out.
std::wstring Taken(BSTR text);

}  // namespace zeltest
