/*
 * Lists the inputs that a channel count allows and turns an input's identifier back into a group
 * of channels. Both directions work from one family table, so identifier and route agree.
 */
#include "server/sound/sound_inputs.h"

#include <fmt/xchar.h>

#include <array>

namespace zeltv {
namespace {

// The inputs that take `width` neighbouring channels have the identifiers from firstId up to, not including, endId.
struct InputFamily {
    const wchar_t* name;
    LONG width;
    LONG firstId;
    LONG endId;
};

constexpr std::array kInputFamilies{
    InputFamily{L"Mono", 1, 0, 100},
    InputFamily{L"Stereo", 2, 100, 200},
    InputFamily{L"Quadro", 4, 200, 210},
};

}  // namespace

// Six channels give six Mono inputs, three Stereo ones (100 to 102) and the one for all channels.
// A family as wide as the target only lends its name to that last input.
std::vector<SoundInput> ListSoundInputs(LONG channels) {
    std::vector<SoundInput> inputs;
    const wchar_t* nameOfAll = L"All Sound As Is";
    for (const InputFamily& family : kInputFamilies) {
        if (family.width == channels) {
            nameOfAll = family.name;
        } else if (channels % family.width == 0) {
            for (LONG group = 0; group < channels / family.width; ++group) {
                inputs.push_back({fmt::format(L"{}{}", family.name, group + 1), family.firstId + group});
            }
        }
    }
    inputs.push_back({nameOfAll, kAllChannelsInput});
    return inputs;
}

std::optional<SoundRoute> RouteOfInput(LONG input, LONG channels) {
    if (input == kAllChannelsInput) {
        return SoundRoute{0, channels};
    }
    for (const InputFamily& family : kInputFamilies) {
        if (input >= family.firstId && input < family.endId) {
            const LONG first = (input - family.firstId) * family.width;
            // With six channels, input 102 starts at (102 - 100) * 2 = 4 and takes two channels.
            // With four it would start past the last one.
            if (first < channels && channels % family.width == 0) {
                return SoundRoute{first, family.width};
            }
        }
    }
    return std::nullopt;
}

}  // namespace zeltv
