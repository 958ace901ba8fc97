/*
 * Converts pictures to the bytes of each pixel type and back. Encode works line by line: RGB
 * pixels are copied, while YUV pixels are turned two at a time into a YuvPair, which StorePair
 * packs. DecodeFields goes the other way through DecodeLine, LoadPair and FromYuv, taking lines
 * from two fields in turn. EncodePairs skips the colour formulas, for tests that set the YUV
 * values themselves. PlaceOf and LineBytes describe the layout for both directions, so a change to
 * either affects both.
 */
#include "tests/support/scene/pixel_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zeltest {
namespace {

constexpr double kRedShare = 0.2126;
constexpr double kBlueShare = 0.0722;
constexpr double kGreenShare = 1 - kRedShare - kBlueShare;
// Maps luma 0 to 255 onto a span of 219, which with the offset of 16 gives 16 to 235.
constexpr double kLumaGain = 219.0 / 255;
// Blue minus luma is at most 255 * (1 - kBlueShare), which this gain scales to 112. Pure blue thus
// reaches U = 128 + 112 = 240; the red gain does the same for V.
constexpr double kBlueGain = 112.0 / 255 / (1 - kBlueShare);
constexpr double kRedGain = 112.0 / 255 / (1 - kRedShare);

double Luma(const Pixel& pixel) {
    return kRedShare * pixel.r + kGreenShare * pixel.g + kBlueShare * pixel.b;
}

YuvPair ToYuv(const Pixel& left, const Pixel& right) {
    // Both pixels share one U and V, taken from their average colour. If they differ by the same
    // amount in all three channels, the colour differences are equal and nothing is lost by
    // averaging.
    const double luma = (Luma(left) + Luma(right)) / 2;
    return {128 + ((left.b + right.b) / 2.0 - luma) * kBlueGain, 16 + Luma(left) * kLumaGain,
            128 + ((left.r + right.r) / 2.0 - luma) * kRedGain, 16 + Luma(right) * kLumaGain};
}

bool IsWide(CTitleShotDataType type) {
    return type == TitleShotDataType_Y210 || type == TitleShotDataType_Y216;
}

// Where a value of a Pair is stored: the types that begin with Y have each two values swapped.
size_t PlaceOf(size_t index, CTitleShotDataType type) {
    const bool lumaFirst = type == TitleShotDataType_YUY2 || type == TitleShotDataType_YUY2_HD || IsWide(type);
    // Flipping the lowest bit turns U, Y0, V, Y1 into Y0, U, Y1, V. It is its own inverse, so
    // storing and loading use the same function.
    return lumaFirst ? index ^ 1U : index;
}

// Values are not clamped, so they have to fit the type's range. For Zel10 the fifth byte has to be
// zero beforehand, since the low bits are only added to it.
void StorePair(const YuvPair& pair, CTitleShotDataType type, BYTE* bytes) {
    for (size_t index = 0; index < pair.size(); ++index) {
        const size_t place = PlaceOf(index, type);
        const long tenBits = std::lround(pair[index] * 4);
        if (IsWide(type)) {
            // Y210 keeps its ten bits at the top of a 16-bit word, low byte first. A value of
            // 100.25 becomes 401, then 401 << 6 = 25664, stored as 0x40, 0x64.
            const long word = type == TitleShotDataType_Y210 ? tenBits << 6 : std::lround(pair[index] * 256);
            bytes[2 * place] = static_cast<BYTE>(word);
            bytes[2 * place + 1] = static_cast<BYTE>(word >> 8);
        } else if (type == TitleShotDataType_Zel10) {
            bytes[place] = static_cast<BYTE>(tenBits >> 2);
            // The fifth byte gathers the two low bits of all four values, the first value lowest.
            // For 100.25 at place 2, 401 gives the byte 100 and a rest of 1, which goes in as 1 <<
            // 4.
            bytes[4] |= static_cast<BYTE>((tenBits & 3) << (2 * place));
        } else {
            bytes[place] = static_cast<BYTE>(std::lround(pair[index]));
        }
    }
}

YuvPair LoadPair(const BYTE* bytes, CTitleShotDataType type) {
    YuvPair pair{};
    for (size_t index = 0; index < pair.size(); ++index) {
        const size_t place = PlaceOf(index, type);
        if (IsWide(type)) {
            // The high byte is the whole part and the low byte the fraction, which puts both wide
            // types on the 8-bit scale.
            pair[index] = bytes[2 * place + 1] + bytes[2 * place] / 256.0;
        } else if (type == TitleShotDataType_Zel10) {
            pair[index] = bytes[place] + ((bytes[4] >> (2 * place)) & 3) / 4.0;
        } else {
            pair[index] = bytes[place];
        }
    }
    return pair;
}

void EncodeLine(const Pixel* pixels, CTitleShotDataType type, int width, BYTE* line) {
    for (int x = 0; x < width; ++x) {
        if (!IsYuv(type)) {
            // Pixel has the byte order of the RGB types, so a plain copy will do; for the
            // three-byte types it stops before the alpha.
            std::memcpy(line + LineBytes(type, x), &pixels[x], LineBytes(type, 1));
        } else if (x % 2 == 1) {
            // Stored at the second pixel of a pair, when both are known. With an odd width the
            // last pixel would not be written.
            StorePair(ToYuv(pixels[x - 1], pixels[x]), type, line + LineBytes(type, x - 1));
        }
    }
}

}  // namespace

bool IsYuv(CTitleShotDataType type) {
    // Depends on the order of the enumeration: one closed range, and everything from Y210 upwards.
    return (type >= TitleShotDataType_UYVY && type <= TitleShotDataType_YUY2_HD) || type >= TitleShotDataType_Y210;
}

bool HasAlpha(CTitleShotDataType type) {
    return type == TitleShotDataType_BGRA || type == TitleShotDataType_BGRA_Flipped;
}

bool IsFlipped(CTitleShotDataType type) {
    return type == TitleShotDataType_BGRA_Flipped || type == TitleShotDataType_BGR_Flipped;
}

int LineBytes(CTitleShotDataType type, int width) {
    if (type == TitleShotDataType_BGR || type == TitleShotDataType_BGR_Flipped) {
        return 3 * width;
    }
    if (type == TitleShotDataType_Zel10) {
        // Five bytes hold two pixels. Multiplying first keeps odd widths right: 5 pixels take 25 /
        // 2 = 12 bytes, where 5 / 2 * 5 would give 10.
        return 5 * width / 2;
    }
    return IsYuv(type) && !IsWide(type) ? 2 * width : 4 * width;
}

std::vector<BYTE> Encode(const Picture& picture, CTitleShotDataType type) {
    const size_t lineBytes = LineBytes(type, picture.Width());
    std::vector<BYTE> bytes(lineBytes * picture.Height());
    // A picture of width 0 has no pixel to point at, so At would throw without the second
    // condition.
    for (int y = 0; y < picture.Height() && lineBytes > 0; ++y) {
        const int stored = IsFlipped(type) ? picture.Height() - 1 - y : y;
        EncodeLine(&picture.At(0, y), type, picture.Width(), &bytes[lineBytes * stored]);
    }
    return bytes;
}

std::vector<BYTE> EncodePairs(std::span<const YuvPair> pairs, int width, int height, CTitleShotDataType type) {
    const int perLine = (width + 1) / 2;
    std::vector<BYTE> line(LineBytes(type, 2 * perLine));
    std::vector<BYTE> bytes;
    for (int y = 0; y < height; ++y, pairs = pairs.subspan(perLine)) {
        // Clears the low bits that the line before has left in the fifth bytes of Zel10.
        std::ranges::fill(line, 0);
        for (int pair = 0; pair < perLine; ++pair) {
            StorePair(pairs[pair], type, &line[LineBytes(type, 2 * pair)]);
        }
        // Whole pairs are built and then cut to the width. Five pixels make 3 pairs; in an 8-bit
        // type that is 12 bytes, of which 10 are kept, so the last pair ends after its first two
        // values.
        bytes.insert(bytes.end(), line.begin(), line.begin() + LineBytes(type, width));
    }
    return bytes;
}

Pixel FromYuv(double y, double u, double v) {
    const double luma = (y - 16) / kLumaGain;
    const double blue = luma + (u - 128) / kBlueGain;
    const double red = luma + (v - 128) / kRedGain;
    // Green has no value of its own in YUV; it is what remains of the luma once the shares of red
    // and blue are taken off.
    const double green = (luma - kRedShare * red - kBlueShare * blue) / kGreenShare;
    // Many YUV triples lie outside the RGB cube, and without the clamp they would wrap around in
    // the byte.
    const auto channel = [](double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
    return {channel(blue), channel(green), channel(red), 255};
}

void DecodeLine(const BYTE* line, CTitleShotDataType type, int width, Pixel* pixels) {
    const int pairBytes = LineBytes(type, 2);
    if (IsYuv(type)) {
        for (int x = 0; x + 1 < width; x += 2, line += pairBytes) {
            const auto [u, y0, v, y1] = LoadPair(line, type);
            pixels[x] = FromYuv(y0, u, v);
            pixels[x + 1] = FromYuv(y1, u, v);
        }
        return;
    }
    for (int x = 0; x < width; ++x, line += pairBytes / 2) {
        // A fourth byte is read only where the type has one; three-byte pixels come out opaque.
        pixels[x] = {line[0], line[1], line[2], pairBytes == 2 * sizeof(Pixel) ? line[3] : kBlack.a};
    }
}

Picture DecodeFields(const BYTE* field0, const BYTE* field1, int step, CTitleShotDataType type, int width, int height) {
    Picture picture = Picture::Solid(width, height, kClear);
    for (int y = 0; y < height && width > 0; ++y) {
        DecodeLine((y % 2 == 0 ? field0 : field1) + static_cast<ptrdiff_t>(y / 2) * step, type, width,
                   &picture.At(0, y));
    }
    return picture;
}

}  // namespace zeltest
