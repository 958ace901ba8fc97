// A board without hardware: a local COM server with one output channel, which it records to files.
//
//     board /Register FOLDER    lets COM start it for the first application that connects
//     board /Unregister
//
// It ends when its last application has gone, and leaves its figures, or what failed, in FOLDER/board.txt.

#include <iostream>

#include "examples/board/local_server.h"
#include "examples/board/output.h"
#include "framework/com_bstr.h"
#include "framework/os_services.h"

namespace example {
namespace {

using Target = zel::ZelComPtr<IZelTitleServerTarget>;

constexpr LONG kFrameRate = 25;
constexpr uint64_t kFrameMs = 1000 / kFrameRate;
constexpr LONGLONG kShotsToAwaitAClient = LONGLONG{60} * kFrameRate;

// All of this comes before the first application, since a target with regions refuses most of it.
Target CreateTarget() {
    auto target = Create<IZelTitleServerTarget>(CLSID_ZelTitleServerTarget);
    CTargetParams video{.m_DX = 1920,
                        .m_DY = 1080,
                        .m_FrameRate = kFrameRate,
                        .m_UpperFieldTimerShift = 0,
                        .m_LowerFieldTimerShift = 0,
                        .m_UpperFirst = 1};
    Check(target->SetTargetParams(&video), "SetTargetParams");

    // Language 0, "Common", is always there. The others must be added before the sound format is set.
    Check(As<IZelTitleServerSoundTargetLng>(target)->AddLng(zel::ZelComBSTR(L"Spanish").Get()), "AddLng");
    CSoundTargetParams sound{.m_Valid = 1,
                             .m_SampleRate = 48000,
                             .m_SampleSize = 4,
                             .m_Channels = 2,
                             .m_Type = SoundSampeType_16bit,
                             .m_FrameRate = kFrameRate};
    Check(As<IZelTitleServerSoundTarget>(target)->SetSoundTargetParams(&sound, 10), "SetSoundTargetParams");

    const auto customData = As<IZelTitleServerCustomDataTargetLng2>(target);
    const zel::ZelComBSTR captions(L"Captions");
    Check(customData->AddCustomDataType(captions.Get(), 0, 0), "AddCustomDataType");
    Check(customData->AddCustomDataLng(captions.Get(), zel::ZelComBSTR(L"English").Get()), "AddCustomDataLng");
    return target;
}

CRecorder CreateRecorder(const Target& target, const std::filesystem::path& folder) {
    CTargetParams video{};
    Check(target->GetTargetParams(&video), "GetTargetParams");
    CSoundTargetParams format{};
    Check(As<IZelTitleServerSoundTarget>(target)->GetSoundTargetParams(&format), "GetSoundTargetParams");
    const auto sound = As<IZelTitleServerSoundTargetLng>(target);
    LONG count = 0;
    Check(sound->GetLngsCount(&count), "GetLngsCount");
    std::vector<std::wstring> languages;
    for (LONG language = 0; language < count; ++language) {
        zel::ZelComBSTR name;
        Check(sound->GetLngName(language, name.Put()), "GetLngName");
        languages.emplace_back(name.View());
    }
    return {folder, video, format, languages};
}

bool HasClients(const Target& target) {
    LONG clients = 0;
    LONG regions = 0;
    Check(As<IZelTitleServerTargetConnect>(target)->GetConnectionCounts(&clients, &regions), "GetConnectionCounts");
    return clients > 0;
}

bool ShowsTitles(const Target& target) {
    LONG regions = 0;
    Check(As<IZelTitleServerSurface>(target)->GetActiveRegionCount(&regions), "GetActiveRegionCount");
    return regions > 0;
}

// Runs until the last application has gone, and gives the number of frames that were not ready within their period.
// A recording should lack nothing, so this clock catches up frame by frame. One that follows hardware would report
// all the shots that have elapsed, and render once.
LONGLONG RunFrameClock(const Target& target, COutput& output) {
    const uint64_t start = zel::OsGetPerformanceCounterInMs();
    LONGLONG late = 0;
    bool hadClients = false;
    for (LONGLONG shot = 0;; ++shot) {
        const bool hasClients = HasClients(target);
        if (!hasClients && (hadClients || shot == kShotsToAwaitAClient)) {
            return late;
        }
        hadClients |= hasClients;
        if (shot % kFrameRate == 0 && ShowsTitles(target)) {
            output.KeepStill(shot);
        }

        Check(target->AdvanceShots(1), "AdvanceShots");
        Check(target->RenderShot(&output), "RenderShot");

        const uint64_t nextFrame = start + (shot + 1) * kFrameMs;
        if (const uint64_t now = zel::OsGetPerformanceCounterInMs(); now > nextFrame) {
            ++late;
        } else {
            Sleep(static_cast<DWORD>(nextFrame - now));
        }
    }
}

std::string Serve(const std::filesystem::path& folder) {
    const Target target = CreateTarget();
    CRecorder recorder = CreateRecorder(target, folder);
    zel::ObjectPtr<COutput> output;
    Check(zel::CreateObject(output, &recorder), "CreateObject");

    std::optional<CPublication> publication(target.Get());
    const LONGLONG late = RunFrameClock(target, *output);
    publication.reset();

    recorder.Finish();
    return "Frames delivered: " + std::to_string(output->FramesDelivered()) + ", late: " + std::to_string(late);
}

// A program that COM has started has no console to speak to.
int ServeAndReport(const std::filesystem::path& folder) {
    const zel::COsThreadComScope com(zel::ThreadPriorityMode::kHighest, true, 0);
    std::ofstream report(folder / "board.txt", std::ios::binary);
    try {
        Check(com.Result(), "CoInitializeEx");
        report << Serve(folder) << '\n';
        return 0;
    } catch (const std::exception& error) {
        report << "board: " << error.what() << '\n';
        return 1;
    }
}

}  // namespace
}  // namespace example

int wmain(int argc, wchar_t** argv) {
    const std::wstring_view command = argc > 1 ? argv[1] : L"";
    try {
        if (command == L"/Register" && argc == 3) {
            example::RegisterBoard(argv[2]);
        } else if (command == L"/Unregister") {
            example::UnregisterBoard();
        } else if (command == L"-Embedding") {
            return example::ServeAndReport(example::RegisteredFolder());
        } else {
            std::cerr << "Usage: board /Register FOLDER | /Unregister\n";
            return 2;
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "board: " << error.what() << '\n';
        return 1;
    }
}
