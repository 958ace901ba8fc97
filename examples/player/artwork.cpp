/*
 * Paints the pictures that the player shows straight into memory given by the caller. The colour
 * bars are written byte by byte from a table, while the two overlays are drawn through a canvas
 * laid over the memory. In those the order of calls matters, since later shapes and texts go on
 * top of earlier ones. The caller provides room for the full size, such as 1320 * 200 * 4 bytes
 * for the lower third.
 */
#include "examples/player/artwork.h"

#include <array>
#include <cwchar>

#include "examples/player/canvas.h"

namespace example {
namespace {

struct Yuv {
    BYTE y;
    BYTE u;
    BYTE v;
};

// White, yellow, cyan, green, magenta, red, blue and black at 75 %, in BT.709.
constexpr std::array<Yuv, 8> kBars{{{180, 128, 128},
                                    {168, 44, 136},
                                    {145, 147, 44},
                                    {133, 63, 52},
                                    {63, 193, 204},
                                    {51, 109, 212},
                                    {28, 212, 120},
                                    {16, 128, 128}}};

constexpr Pixel kWhite = Rgba(255, 255, 255);
constexpr Pixel kNavy = Rgba(14, 28, 58);
constexpr Pixel kAmber = Rgba(255, 176, 32);

}  // namespace

void PaintColourBars(BYTE* memory, SIZE size) {
    for (LONG y = 0; y < size.cy; ++y) {
        // Two neighbouring pixels share one u and one v, so a step covers two pixels in 4 bytes
        // and the width must be even.
        for (LONG x = 0; x < size.cx; x += 2) {
            // With a width of 1920, x = 1000 gives 4, the magenta bar.
            const Yuv& bar = kBars[x * kBars.size() / size.cx];
            for (const BYTE sample : {bar.u, bar.y, bar.v, bar.y}) {
                *memory++ = sample;
            }
        }
    }
}

void PaintLowerThird(BYTE* memory) {
    CCanvas canvas(memory, kLowerThirdSize);
    // The shadow comes first. The boxes on top leave only its right and lower edges in view.
    canvas.FillBox({8, 10, 1320, 200}, 6, Rgba(0, 0, 0, 70));
    canvas.FillBox({0, 0, 1312, 126}, 0, kNavy);
    canvas.FillBox({0, 126, 1312, 190}, 0, Rgba(244, 246, 250));
    canvas.FillBox({0, 0, 18, 190}, 0, kAmber);
    canvas.Write({52, 0, 1100, 126}, L"ZelTavrix", {80, FW_BOLD}, kWhite);
    canvas.Write({54, 126, 1300, 188}, L"Pictures, sound and captions, from application to air", {38, FW_NORMAL},
                 kNavy);
    canvas.FillBox({1110, 36, 1276, 90}, 8, Rgba(214, 36, 48));
    canvas.Write({1130, 36, 1276, 90}, L"ON AIR", {32, FW_BOLD}, kWhite);
}

void PaintTimecode(BYTE* memory, LONG shot, LONG shotsPerSecond, double progress) {
    constexpr LONG kWidth = 480;
    constexpr LONG kHeight = kTimecodeLaneSize.cy;
    // Progress moves the badge over the 1200 pixels that it leaves free: 0.5 puts it at 600, and 1
    // puts its right end at the end of the lane.
    const auto left = static_cast<LONG>(progress * (kTimecodeLaneSize.cx - kWidth));
    std::array<wchar_t, 32> time{};
    // Shot 60 at 25 shots per second reads 00:00:02:10.
    std::swprintf(time.data(), time.size(), L"00:00:%02ld:%02ld", shot / shotsPerSecond, shot % shotsPerSecond);

    CCanvas canvas(memory, kTimecodeLaneSize);
    canvas.FillBox({left, 0, left + kWidth, kHeight}, kHeight / 2, Rgba(0, 0, 0, 150));
    canvas.FillBox({left + 34, 34, left + 62, 62}, 14, kAmber);
    canvas.Write({left + 84, 0, left + kWidth, kHeight}, time.data(), {52, FW_BOLD}, kWhite);
}

}  // namespace example
