#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace zeltv {

inline constexpr LONG kAllChannelsInput = 800;

// A region's sound is mixed along two paths, the primary (0) and the secondary (1), each through an input of its own.
inline constexpr int kSoundIndexCount = 2;

// One way of laying a region's channels onto the target's.
struct SoundInput {
    std::wstring name;
    LONG id;
};

// A group of the region's channels, repeated across the target's channels.
struct SoundRoute {
    LONG first;
    LONG width;

    LONG SourceOf(LONG targetChannel) const { return first + targetChannel % width; }
};

std::vector<SoundInput> ListSoundInputs(LONG channels);

// Empty for an input that names channels which the target does not have: such an input is silent.
std::optional<SoundRoute> RouteOfInput(LONG input, LONG channels);

}  // namespace zeltv
