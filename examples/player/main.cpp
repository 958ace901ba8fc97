// A title-playing application. It plays a few seconds of pictures, sound and captions on the example board.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "examples/player/artwork.h"
#include "examples/player/title.h"
#include "examples/player/tones.h"
#include "framework/com_bstr.h"
#include "framework/os_services.h"

namespace example {
namespace {

using Target = zel::ZelComPtr<IZelTitleTarget>;

// All in local shots.
constexpr LONG kLength = 135;
constexpr LONG kLead = 50;
constexpr LONG kFadeStart = 15;
constexpr LONG kFadeEnd = 35;

constexpr DWORD kPollMs = 100;
constexpr uint64_t kLongestStallMs = 30'000;

struct Caption {
    LONG shot;
    const char* text;
};

constexpr Caption kCaptions[] = {
    {25, "Good evening."},
    {60, "These titles come from another process."},
    {100, "Each caption arrives with its shot."},
};

// COM starts the board if it is not running yet.
Target Connect() {
    auto target = Create<IZelTitleTarget>(CLSID_ZelTitleTarget);
    CLSID board = kBoardClass;
    Check(target->ConnectLocalHost(&board, 0), "ConnectLocalHost");
    return target;
}

// Only a region with a name may send custom data. The example board has one type, in one language.
void QueueCaptions(const CTitle& title) {
    Check(As<IZelTitleRegionName>(title.Region())->SetTitleRegionName(zel::ZelComBSTR(L"Programme").Get()),
          "SetTitleRegionName");
    const auto customData = As<IZelTitleRegionCustomData2>(title.Region());
    for (const Caption& caption : kCaptions) {
        std::string text = caption.text;
        Check(customData->AddCustomDataBuff(0, 0, caption.shot, reinterpret_cast<BYTE*>(text.data()),
                                            static_cast<ULONG>(text.size())),
              "AddCustomDataBuff");
    }
}

// The board's clock is the only one that counts: this follows the region's shot counter and never a timer of its own.
void StayAheadUntilTheEnd(const CTitle& title, const std::function<void(LONG)>& feedAheadOf) {
    uint64_t lastProgress = zel::OsGetTickCount64();
    for (LONG shot = 0; shot < kLength; Sleep(kPollMs)) {
        if (const LONG now = title.Now().CurrShot; now != shot) {
            shot = now;
            feedAheadOf(shot);
            lastProgress = zel::OsGetTickCount64();
        } else if (zel::OsGetTickCount64() - lastProgress > kLongestStallMs) {
            throw std::runtime_error("The board's clock has stopped");
        }
    }
}

void Play() {
    const Target target = Connect();
    CTargetParams format{};
    Check(target->GetTargetParams(&format), "GetTargetParams");
    const SIZE frame{format.m_DX, format.m_DY};
    const LONG second = std::lround(format.m_FrameRate);

    const auto surface = As<IZelTitleSurface>(target);
    CTitle bars(*surface, {{0, 0}, frame, 1, TitleShotDataType_UYVY, 1});
    CTitle lowerThird(*surface, {{120, frame.cy - 300}, kLowerThirdSize, 2, TitleShotDataType_BGRA, 1});
    CTitle timecode(*surface, {{120, 100}, kTimecodeLaneSize, 3, TitleShotDataType_BGRA, kLead});
    CTones tones(*As<IZelTitleSoundTarget>(target), *timecode.Region(), kLead);

    bars.AddShot(0, [&](BYTE* memory) { PaintColourBars(memory, frame); });
    lowerThird.AddShot(0, PaintLowerThird);
    lowerThird.FadeIn(kFadeStart, kFadeEnd);
    QueueCaptions(timecode);

    LONG queuedUntil = 0;
    const auto feedAheadOf = [&](LONG now) {
        // After a stall, what is overdue is left out.
        const LONG first = std::max(queuedUntil, now);
        queuedUntil = std::min(now + kLead, kLength);
        if (first < queuedUntil) {
            tones.Feed(first, queuedUntil);
        }
        for (LONG shot = first; shot < queuedUntil; ++shot) {
            timecode.AddShot(shot, [&](BYTE* memory) { PaintTimecode(memory, shot, second, 1.0 * shot / kLength); });
        }
    };
    feedAheadOf(0);

    // Regions that are to start together get the same global shot, far enough ahead for every call to arrive.
    const LONG start = (timecode.Now().GlobalShot / second + 3) * second;
    for (CTitle* title : {&bars, &lowerThird, &timecode}) {
        title->StartAt(start);
    }
    StayAheadUntilTheEnd(timecode, feedAheadOf);
    std::cout << "Played " << kLength << " shots from global shot " << start << " on.\n";
}

}  // namespace
}  // namespace example

int wmain() {
    const zel::COsThreadComScope com(zel::ThreadPriorityMode::kNormal, true, 0);
    try {
        example::Check(com.Result(), "CoInitializeEx");
        example::Play();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "player: " << error.what() << '\n';
        return 1;
    }
}
