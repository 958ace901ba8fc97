#pragma once

#include <array>
#include <span>
#include <vector>

#include "interfaces/title_interfaces.h"
#include "tests/support/scene/picture.h"

// Pictures to and from the bytes of each pixel type, by plain BT.709 formulas that share nothing with the library.
// The YUV types take even widths only.
namespace zeltest {

// How far a channel may be off after one trip through 8-bit YUV.
inline constexpr int kYuvTolerance = 3;

// U, Y0, V and Y1 of two pixels, on the 8-bit scale with their fractions.
using YuvPair = std::array<double, 4>;

bool IsYuv(CTitleShotDataType type);
bool HasAlpha(CTitleShotDataType type);
bool IsFlipped(CTitleShotDataType type);
int LineBytes(CTitleShotDataType type, int width);

// The lines follow each other without a gap, the last one first for the flipped types.
std::vector<BYTE> Encode(const Picture& picture, CTitleShotDataType type);

// The pairs line after line, (width + 1) / 2 of them to a line; an odd width ends in the first half of a pair.
std::vector<BYTE> EncodePairs(std::span<const YuvPair> pairs, int width, int height, CTitleShotDataType type);

Pixel FromYuv(double y, double u, double v);

void DecodeLine(const BYTE* line, CTitleShotDataType type, int width, Pixel* pixels);
// The step leads from one line of a field to its next.
Picture DecodeFields(const BYTE* field0, const BYTE* field1, int step, CTitleShotDataType type, int width, int height);

}  // namespace zeltest
