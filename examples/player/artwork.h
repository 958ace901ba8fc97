#pragma once

#include <windows.h>

// What the player shows. Each picture is painted top line first, with nothing between the lines.
namespace example {

inline constexpr SIZE kLowerThirdSize{1320, 200};
inline constexpr SIZE kTimecodeLaneSize{1680, 96};

// In UYVY.
void PaintColourBars(BYTE* memory, SIZE size);

// In BGRA.
void PaintLowerThird(BYTE* memory);

// In BGRA: a translucent badge with the time of a shot, as far along its lane as progress says, from 0 to 1.
void PaintTimecode(BYTE* memory, LONG shot, LONG shotsPerSecond, double progress);

}  // namespace example
