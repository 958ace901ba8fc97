// Reads the files that the demo has left in the current folder, and fails unless they hold what the player played. It
// shares no code with the player or the board. Whatever was queued before the start must be there; what was fed later
// may have come late on a busy machine.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// In shots, like the two counts below: the programme lasts 5.4 seconds, of which the first two
// were queued before the start.
constexpr int kSecond = 25;
constexpr int kShotsPlayed = 135;
constexpr int kShotsQueuedAtStart = 50;

void Expect(bool holds, const std::string& otherwise) {
    if (!holds) {
        throw std::runtime_error(otherwise);
    }
}

std::string ReadFile(const std::string& name) {
    std::ostringstream bytes;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
    // caught along with a missing one.
    Expect(static_cast<bool>(bytes << std::ifstream(name, std::ios::binary).rdbuf()), name + " is missing or empty");
    return bytes.str();
}

// The frame of one global shot.
class CStill {
public:
    explicit CStill(int shot) {
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "frame_%04d.png", shot);
        m_strName = name.data();
        int width = 0;
        int height = 0;
        // Asks for three channels whatever the file has, so the alpha is dropped and a pixel takes
        // 3 bytes. A failed load gives null, which the next line tests before it looks at the
        // size.
        m_pPixels.reset(stbi_load(name.data(), &width, &height, nullptr, 3));
        Expect(m_pPixels && width == kWidth && height == kHeight, m_strName + " is missing or of the wrong size");
    }

    bool Shows(int x, int y, const Rgb& colour) const {
        const stbi_uc* pixel = m_pPixels.get() + ptrdiff_t{y * kWidth + x} * 3;
        // Each channel may be off by up to 4, which leaves room for rounding in the colour
        // conversion and the blending.
        return std::equal(colour.begin(), colour.end(), pixel, [](int a, int b) { return std::abs(a - b) <= 4; });
    }

    void Require(bool holds, const std::string& what) const { Expect(holds, m_strName + " lacks " + what); }

private:
    std::string m_strName;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> m_pPixels{nullptr, &stbi_image_free};
};

// The bits of the bar's number switch the channels off: 1 for blue, 2 for red, 4 for green. At x =
// 1000 the bar is 4, so only green is off and the result is magenta.
Rgb BarAt(int x) {
    constexpr int kOn = 191;
    const int bar = x * 8 / kWidth;
    return {(bar & 2) == 0 ? kOn : 0, (bar & 4) == 0 ? kOn : 0, (bar & 1) == 0 ? kOn : 0};
}

// Blends channel by channel and rounds: black over 191 at an alpha of 150/255 gives 79.
Rgb Mix(const Rgb& front, const Rgb& back, double alpha) {
    const auto mix = [&](int c) { return static_cast<int>(std::lround(front[c] * alpha + back[c] * (1 - alpha))); };
    return {mix(0), mix(1), mix(2)};
}

// The captions are 25, 60 and 100 shots into the programme, which tells at which global shot it started.
int CheckCaptions() {
    const std::string captions = ReadFile("captions.txt");
    // The number ends at the tab. If the first line begins with 1025, the programme started at
    // global shot 1000. Text without a leading number makes stoi throw, which main reports.
    const int start = std::stoi(captions) - 25;
    // Compares the whole file, so an extra, repeated or reordered caption fails as well.
    Expect(captions == std::to_string(start + 25) + "\tGood evening.\n" + std::to_string(start + 60) +
                           "\tThese titles come from another process.\n" + std::to_string(start + 100) +
                           "\tEach caption arrives with its shot.\n",
           "captions.txt does not hold the three captions at their shots");
    return start;
}

void CheckLowerThird(const CStill& still, double alpha) {
    still.Require(still.Shows(1000, 790, Mix({14, 28, 58}, BarAt(1000), alpha)), "the lower third at its alpha");
    // Samples 45 lines of 530 pixels, 23850 in all. Too few white ones mean that the text is
    // missing, too many that something else covers the area.
    int white = 0;
    for (int y = 800; y < 890; y += 2) {
        for (int x = 170; x < 700; ++x) {
            white += still.Shows(x, y, Mix({255, 255, 255}, BarAt(x), alpha)) ? 1 : 0;
        }
    }
    still.Require(white > 1500 && white < 12000, "the text of the lower third");
}

// Just inside the left end of the badge, and just outside it.
bool ShowsBadgeOf(const CStill& still, int shot) {
    // The badge moves 1200 pixels in 135 shots, about 9 per shot. The two points are only 6 apart,
    // so the badge of a neighbouring shot does not pass for this one. For shot 50 the left end is
    // at 564.
    const int left = 120 + 1200 * shot / kShotsPlayed;
    return still.Shows(left + 3, 148, Mix({0, 0, 0}, BarAt(left + 3), 150.0 / 255)) &&
           still.Shows(left - 3, 148, BarAt(left - 3));
}

void CheckStills(int start) {
    for (int shot = kSecond; shot < kShotsPlayed; shot += kSecond) {
        const CStill still(start + shot);
        // Each bar is 240 wide, so this looks at the middle of all eight.
        for (int x = 120; x < kWidth; x += 240) {
            still.Require(still.Shows(x, 540, BarAt(x)), "the colour bars");
        }
        // The fade runs from shot 15 to shot 35.
        CheckLowerThird(still, std::min((shot - 15) / 20.0, 1.0));

        int shown = shot;
        // Searches backwards for the shot whose badge is on show. It stops at shot 49 at the
        // latest, the last one queued before the start, and the check after the loop then decides.
        // The still of shot 25 gets no such leeway.
        while (shown >= kShotsQueuedAtStart && !ShowsBadgeOf(still, shown)) {
            --shown;
        }
        still.Require(ShowsBadgeOf(still, shown), "the translucent badge in its place");
        // A picture up to two shots old passes without a word, and an older one is only mentioned.
        if (shown < shot - 2) {
            std::cout << "The picture of shot " << shot << " came late.\n";
        }
    }
}

// Both channels must match the tone sample for sample, in step with the captions. A late shot is silent instead.
void CheckSound(const std::string& name, double hertz, int start) {
    constexpr int kRate = 48000;
    constexpr size_t kHeaderBytes = 44;
    const std::string file = ReadFile(name);
    uint32_t dataBytes = 0;
    // A shot takes 7680 bytes, 1920 pairs of 2-byte samples. This check comes first because the
    // reads below rely on the length.
    Expect(
        file.starts_with("RIFF") && file.size() >= kHeaderBytes + size_t{4} * kRate / kSecond * (start + kShotsPlayed),
        name + " is too short");
    // The size of the data is in the last 4 bytes of the header.
    std::memcpy(&dataBytes, &file[kHeaderBytes - 4], 4);
    Expect(dataBytes == file.size() - kHeaderBytes, name + " has a wrong header");

    int late = 0;
    for (int shot = 0; shot < kShotsPlayed; ++shot) {
        bool silent = true;
        bool right = true;
        // Counts pairs from the start of the programme, not of the shot, so the phase of the tone
        // must carry on across shots.
        for (int at = shot * kRate / kSecond; at < (shot + 1) * kRate / kSecond; ++at) {
            std::array<int16_t, 2> pair{};
            std::memcpy(pair.data(), &file[kHeaderBytes + sizeof pair * (size_t{kRate} / kSecond * start + at)],
                        sizeof pair);
            const double tone = 4096 * std::sin(2 * std::numbers::pi * hertz * at / kRate);
            // The samples are whole numbers, so they may differ from the computed sine by a little
            // less than 2.
            right &= pair[0] == pair[1] && std::abs(pair[0] - tone) < 2;
            silent &= pair[0] == 0 && pair[1] == 0;
        }
        // A shot must be wholly right or wholly silent; a mix of both fails. In shots 25 to 49
        // even silence fails.
        Expect(right || (silent && (shot < kSecond || shot >= kShotsQueuedAtStart)),
               name + " lacks its tone in shot " + std::to_string(shot));
        late += right ? 0 : 1;
    }
    if (late > 0) {
        std::cout << late << " shots of " << name << " came late and are silent.\n";
    }
}

}  // namespace

int main() {
    try {
        // Must come first, as the other checks find their stills and samples by this start.
        const int start = CheckCaptions();
        CheckStills(start);
        CheckSound("sound_Common.wav", 500, start);
        CheckSound("sound_Spanish.wav", 1000, start);
        std::cout << "The frames, the sound and the captions are what was played.\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "check: " << error.what() << '\n';
        return 1;
    }
}
