/*
 * Attaches a recorder to a region's name and compares what rendering hands it with what was put
 * into the region. A render drives the callbacks, beginning with BeginShot, whose result decides
 * whether the rest follows. TakeCalls empties the log, so each check sees only the calls since the
 * one before. The recorder fails its other callbacks on purpose, so the expected sequences also
 * show that a failure does not cut the delivery short.
 */
#include "tests/server/names/capture_recorder.h"
#include "tests/support/import_redirect.h"

namespace zeltest {
namespace {

// Measures 40 - 8 = 32 by 20 - 4 = 16, the size used for the pictures below.
constexpr Rect kPlace{8, 4, 40, 20};

// Stands in for CoTaskMemAlloc, so it must keep that function's signature and calling convention.
// Null is how that function reports a shortage.
void* WINAPI NoMemory(SIZE_T /*bytes*/) {
    return nullptr;
}

class Capture : public NameScene {
protected:
    HRESULT Attach(const std::wstring& name, IZelTitleRegionCaptureCallback* callback) const {
        return AttachRecorder(board, name, callback);
    }

    // The recorder decodes as many pixels as its expected size says, so a test with a region of
    // another size must change that before it renders.
    const zel::ObjectPtr<CRecorder> recorder = MakeRecorder(kPlace);
};

TEST_F(Capture, ReceivesThePictureSoundDataAndSignalOfTheSourceAlone) {
    board.AddCustomDataType(L"Captions", {L"en", L"de"});
    board.SetProperty(ZelServerTargetProperty_RealDevice_16_9, 1);
    ASSERT_OK(Attach(L"Cam#9", recorder.Get()));
    // No region bears the name yet, so even the data types are announced only once one does.
    EXPECT_EQ(recorder->TakeCalls(), Texts{});

    std::vector<Region> regions;
    for (const LONG z : {1, 2}) {
        const Region region = regions.emplace_back(client.AddRegion(kPlace, z));
        region.Name(L"Cam#" + std::to_wstring(z));
        region.Show(Picture::Pattern(32, 16, z));
        Play(region, Track(region), Tone(z, -z));
        // Sound, caption and signal all depend on z, so the results reveal their source. Region 2
        // gives the caption 'a' + 2 = 'c' and the samples 2 and -2, where a mix of both regions
        // would give 3 and -3. The recorder was attached as "Cam#9", so the number after # does
        // not select the region.
        BYTE caption = 'a' + z;
        ASSERT_OK(region.As<IZelTitleRegionCustomData2>()->AddCustomDataBuff(0, 1, 0, &caption, 1));
        ASSERT_OK(region->SetSignalState(z == 2 ? kGood : kBad, 10));
    }
    EXPECT_EQ(recorder->TakeCalls(), (Texts{L"type Captions/en", L"type Captions/de"}));

    // It gets them as they came, whatever is made of them on air.
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam#"), 0));
    ASSERT_OK(names->SetVolume(Bstr(L"Cam#"), 0));
    board.Render();
    EXPECT_EQ(recorder->TakeCalls(), (Texts{L"shot 0 of 7680 bytes, wide 1", L"picture", L"sound 0", L"Captions/de: c",
                                            L"Cam#2 at quality 3, 0 behind, 25 fps"}));
    EXPECT_TRUE(Matches(recorder->picture, Picture::Pattern(32, 16, 2)));
    EXPECT_TRUE(recorder->samples == ShotOf({2, -2}));
}

TEST_F(Capture, IsAskedAtTheLastShotOfAFrameAndMayDecline) {
    const Region region = AddNamed(L"Cam", kPlace, 1);
    ASSERT_OK(Attach(L"Cam", recorder.Get()));
    // Declining in BeginShot ends the delivery for that frame, so only the shot line is logged.
    recorder->wants = S_FALSE;
    Play(region, Track(region), {1, 1});
    board.Render();
    EXPECT_EQ(recorder->TakeCalls(), Texts{L"shot 0 of 7680 bytes, wide 0"});

    recorder->wants = S_OK;
    // Renders shots 1 to 3 as one frame, and the recorder hears of shot 3 alone. The region's last
    // picture came with shot 0, hence 3 behind.
    board.Render(3);
    EXPECT_EQ(recorder->TakeCalls(),
              (Texts{L"shot 3 of 7680 bytes, wide 0", L"picture", L"Cam at quality 0, 3 behind, 25 fps"}));

    region.Deactivate();
    board.Render();
    EXPECT_EQ(recorder->TakeCalls(), (Texts{L"shot 4 of 7680 bytes, wide 0", L"no picture, stride 0, type 2",
                                            L"Cam at quality 0, 4 behind, 25 fps"}));
}

TEST_F(Capture, IsNeverHandedLessPictureThanTheRegionMeasures) {
    const Picture small = Picture::Pattern(8, 4);
    const Region region = client.AddRegion(kPlace, 1);
    region.Name(L"Cam");
    region.Show(small);
    ASSERT_OK(Attach(L"Cam", recorder.Get()));
    board.Render();
    // The 8 by 4 picture sits in the middle of 32 by 16, with 12 columns and 6 rows clear on each
    // side. With NoShotExpansion it goes to the top left corner instead, and the rest is still
    // filled with clear pixels.
    EXPECT_TRUE(Matches(recorder->picture, Centred(small, 32, 16)));

    board.SetProperty(ZelServerTargetProperty_NoShotExpansion, 1);
    board.Render();
    EXPECT_TRUE(Matches(recorder->picture, Picture::Solid(32, 16, kClear).With(small, 0, 0)));

    // A shot that claims more than its bytes hold is no picture at all.
    recorder->calls.clear();
    // 32 by 16 pixels in BGRA need 2048 bytes, and only 64 are given.
    ASSERT_OK(region.Commit(std::vector<BYTE>(64), {0, TitleShotDataType_BGRA, region.NextShot(), 32, 16, 255, 1}));
    board.Render();
    // Entry 0 is the shot line, so the picture's line is entry 1.
    EXPECT_TRUE(recorder->calls.at(1).starts_with(L"no picture"));
}

TEST_F(Capture, MakesTheBoardSupplyAPictureThatIsNotOnAir) {
    const Picture supplied = Picture::Pattern(64, 48);
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"Input", supplied, TitleShotDataType_YUY2_HD);
    const Region input = client.CreateBackground(L"Input", 1, ZelBackgroundRegion_BoardPicture);
    board.Render();
    EXPECT_FALSE(board.Log().semiHardRequests.back().wanted);

    // The supplied picture is 64 by 48, larger than the fixture's kPlace.
    recorder->expected = supplied.Bounds();
    ASSERT_OK(Attach(L"Input", recorder.Get()));
    // The capture alone makes the picture wanted. The output stays blank until the alfa is raised
    // below.
    EXPECT_TRUE(Matches(board.RenderFrames(2), board.Blank()));
    EXPECT_TRUE(board.Log().semiHardRequests.back().wanted);
    EXPECT_TRUE(Matches(recorder->picture, supplied, kYuvTolerance));

    ASSERT_OK(names->SetAlfa(Bstr(L"Input"), 255));
    EXPECT_TRUE(Matches(board.Render(), supplied, kYuvTolerance));
}

TEST_F(Capture, KeepsItsNameListedAndInBeingWithoutARegion) {
    board.SetDeviceSize(128, 96);
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam"), 9));
    ASSERT_OK(Attach(L"Cam", recorder.Get()));
    // Asks for deletion without naming a context. The attached recorder keeps "Cam" in being, and
    // "RAux Cam" is listed beside it.
    ASSERT_OK(names->DeleteNamedContext(nullptr, 0));
    EXPECT_EQ(NameList(), (Texts{L"Cam", L"RAux Cam"}));
    EXPECT_EQ(NameCount(), 2);
    EXPECT_EQ(OptionsOf(L"Cam"), 0x2BCU);
    const CNamedRegionStats stats = StatsOf(L"Cam");
    // The alfa of 9 set above does not show: without a region the statistics report 0, and x1 and
    // y1 equal the device size.
    EXPECT_EQ(std::tuple(stats.alfa, stats.x1, stats.y1), std::tuple(0, 128, 96));
}

TEST_F(Capture, CanBeReplacedOnlyWhileItWaitsForItsName) {
    const auto replaced = MakeRecorder();
    ASSERT_OK(Attach(L"Cam", replaced.Get()));
    ASSERT_OK(Attach(L"Cam", recorder.Get()));
    const Region region = AddNamed(L"Cam", kPlace, 1);
    // Once a region bears the name the recorder is in use, and the refusal must leave it attached.
    EXPECT_RESULT(Attach(L"Cam", replaced.Get()), E_ACCESSDENIED);
    board.Render();
    EXPECT_EQ(replaced->calls, Texts{});
    EXPECT_EQ(recorder->calls.size(), 3U);
}

TEST_F(Capture, IsRefusedForWhatCannotBeCaptured) {
    const auto setter = board.As<IZelTitleServerSetCaptureCallback>();
    const Region region = AddNamed(L"Cam", kPlace, 1);
    const Region hidden = client.CreateBackground(L"Hidden", 2, ZelBackgroundRegion_Hidden);
    EXPECT_RESULT(setter->SetCaptureCallback(nullptr, nullptr), E_INVALIDARG);
    EXPECT_RESULT(Attach(L"", recorder.Get()), E_INVALIDARG);
    EXPECT_RESULT(Attach(L"Cam", nullptr), E_POINTER);
    EXPECT_RESULT(Attach(L"Hidden", recorder.Get()), E_ACCESSDENIED);
    EXPECT_RESULT(setter->SetCaptureCallback(Bstr(L"Cam"), board.RenderHelper()), E_NOINTERFACE);
    // Succeeds only because none of the refused attempts above has taken the place for "Cam".
    EXPECT_OK(Attach(L"Cam", recorder.Get()));
}

// The report is told the name that the region keeps, and the frame copies no name.
TEST_F(Capture, NeedsNoMemoryToReportTheNameOfItsSource) {
    // Too long for the system's store of freed strings, so that every copy of it would have to be allocated.
    const std::wstring name(40000, L'n');
    const Region region = AddNamed(name, kPlace, 1, kRed);
    ASSERT_OK(Attach(name, recorder.Get()));
    {
        // Covers the render only. Naming the region and attaching the recorder need strings of
        // their own and must be done before.
        const CImportRedirect shortage(L"oleaut32.dll", "CoTaskMemAlloc", NoMemory);
        // (8, 4) is the region's top left pixel, so red shows that the frame was still drawn.
        EXPECT_EQ(board.Render().At(8, 4), kRed);
    }
    const Texts calls = recorder->TakeCalls();
    // Stops the test here if a call is missing, since the next line reads the third entry.
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[2], name + L" at quality 0, 0 behind, 25 fps");
}

}  // namespace
}  // namespace zeltest
