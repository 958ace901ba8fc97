/*
 * Checks the record and status text that a board reports for each region through
 * IZelTitleServerSurfaceTest. The first three tests set up regions and read them back with
 * Inspect(), which also takes over the texts in each record; the last one calls the interface
 * directly to see how it treats its arguments. Expected numbers follow from the frames rendered
 * beforehand and from the order of the regions, so one more frame or region in the setup shifts
 * them.
 */
#include "tests/server/names/scripted_board.h"

namespace zeltest {
namespace {

using Diagnostics = NameScene;

// No frame is rendered here, so these are a region's starting values: -1 for the shot shown, and a
// queue of 256 with nothing used.
TEST_F(Diagnostics, DescribeANewRegion) {
    BareRegion region(board);
    ASSERT_OK(region.CreateServerRegion());
    const Report report = Inspect().at(0);
    EXPECT_TRUE(report.record.FifoId == region.Id());
    EXPECT_EQ(report.record.Flags, 0x100U);
    EXPECT_EQ(report.record.ShownShot, -1);
    EXPECT_EQ(report.record.Reserved2, 0x7FFFFFFF);
    EXPECT_EQ(report.record.OwnerValue, GetCurrentProcessId());
    EXPECT_TRUE(report.owner.ends_with(L"server_names_tests.exe"));
    EXPECT_EQ(report.status, L"Fr=0, Fifo=256/0/256/0, Signal=0/0, SecVol=1 Ref=1, CBack=Y CN=");
}

TEST_F(Diagnostics, DescribeARegionOnAirAndOneThatHasOutlivedItsClient) {
    CScriptedBoard::AttachTo(board, __uuidof(IZelExternalCaptureObjectNameCallback));
    // Consent must come before KeepPictureAlive below. A request made while this is off does not
    // hold the region, and the end of the test needs it held.
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    // Sets the two shot counts apart: the region joins at global shot 10, so three frames later
    // its own shot is 3 and the board's is 13.
    board.RenderFrames(10);
    const BareRegion region(board, {8, 4, 40, 20}, 7);
    ASSERT_OK(region.As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(L"Cam#1")));
    ASSERT_OK(region.As<IZelTitleServerRegion2>()->SetSignalState(kModerate, 20));
    EXPECT_RESULT(region.As<IZelTitleServerRegion2>()->SetSignalState(CZelTitleRegionSignalQuality(4), 0),
                  E_INVALIDARG);
    ASSERT_OK(region->KeepPictureAlive(1, 0));
    // The settings go to the shared name Cam#, yet the record of the region named Cam#1 must show
    // them.
    const Bstr name(L"Cam#");
    ASSERT_OK(names->SetAlfa(name, 200));
    ASSERT_OK(names->AnimateRegionAlfa(name, 50, 40, 60));
    ASSERT_OK(names->SetVolume(name, 1.5));
    ASSERT_OK(names->SetMute(name, 1));
    ASSERT_OK(names2->SetSecondaryVolume(name, 0.25));
    region.Show(Picture::Pattern(32, 16), 0);
    region.Show(Picture::Pattern(64, 20), 90);
    board.RenderFrames(3);

    const Report report = Inspect().at(0);
    const CRegionTestInfo& r = report.record;
    EXPECT_EQ(report.name, L"Cam#1");
    EXPECT_EQ(std::tuple(r.CurrShot, r.ShownShot, r.GlobalShot, r.Flags), std::tuple(3, 0, 13, 0x87U));
    EXPECT_EQ(std::tuple(r.SoundMute, r.SoundVolume), std::tuple(1, 1.5));
    // The animation was asked for in global shots 40 to 60. The record counts from the region's
    // start at 10, which gives 30 to 50.
    EXPECT_EQ(std::tuple(r.alfa, r.ToAlfa, r.AlfaStartShot, r.AlfaEndShot), std::tuple(200, 50, 30, 50));
    EXPECT_EQ(std::tuple(r.x0, r.y0, r.x1, r.y1, r.z), std::tuple(8, 4, 40, 20, 7));
    // Both pictures are still queued, as the second is for shot 90. At four bytes a pixel, 32x16
    // takes 2 KB and 64x20 takes 5 KB: 7 used, 249 free, and 5 for the larger one. The signal
    // delay was set to 20 and three shots have passed, hence 17.
    EXPECT_EQ(report.status, L"Fr=2, Fifo=256/7/249/5, Signal=2/17, SecVol=0.25 Ref=1, CBack=Y CN=Grabber of Cam#1");

    ASSERT_OK(region.Holder()->Close());
    const Report orphan = Inspect().at(0);
    EXPECT_EQ(orphan.record.OwnerValue, 0U);
    EXPECT_EQ(orphan.record.OwnerText, nullptr);
    EXPECT_TRUE(orphan.status.ends_with(L"CBack=N CN=Grabber of Cam#1"));
}

TEST_F(Diagnostics, FlagEachRegionsRoleAndAskTheBoardAboutHiddenOnes) {
    board.Offer(Helper::kSemiHardTyped);
    board.Supply(L"Input", Picture::Pattern(64, 48));
    const Region input = client.CreateBackground(L"Input", 1, ZelBackgroundRegion_BoardPicture);
    input.SetAlpha(255);
    const Region hidden =
        client.CreateBackground(L"Hidden", 2, ZelBackgroundRegion_Hidden | ZelBackgroundRegion_BadSignal);
    const Region late = client.AddRegion({0, 0, 8, 8}, 3);
    const Region starved = client.AddRegion({0, 0, 8, 8}, 4);
    const Track empty(starved);
    ASSERT_OK(starved.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    board.SetProperty(ZelServerTargetProperty_RealTimeMode, 0);
    board.SetProperty(ZelServerTargetProperty_MaxWaitShotTime, 0);
    board.Render();

    // Attached only after the frame, so the regions have rendered one shot without it and have
    // counts of their own to fall back on.
    const auto callbacks = CScriptedBoard::AttachTo(board);
    callbacks->stats = {11, 12, 13, 0, 0, 14, 1.5, 16, 0, 0, 0, 0, 99};
    const std::vector<Report> reports = Inspect();
    ASSERT_EQ(reports.size(), 4U);
    EXPECT_EQ(reports[0].record.Flags, 0x40EBU);
    EXPECT_EQ(reports[1].record.Flags, 0x219BU);
    EXPECT_EQ(reports[2].record.Flags, 0x583U);
    EXPECT_EQ(reports[3].record.Flags, 0xB83U);

    const CRegionTestInfo& r = reports[1].record;
    // The board's answer replaces the hidden region's counts, sound and alpha, but not its depth:
    // the answer says 99 and the record keeps 2.
    EXPECT_EQ(std::tuple(r.CurrShot, r.ShownShot, r.GlobalShot, r.SoundMute, r.SoundVolume, r.alfa, r.z),
              std::tuple(11, 12, 13, 14, 1.5, 16, 2));
    EXPECT_EQ(reports[0].record.CurrShot, 1);
    // With S_FALSE the board declines, and the region's own count of one shot shows again.
    callbacks->answer = S_FALSE;
    EXPECT_EQ(Inspect().at(1).record.CurrShot, 1);
    // Room for fewer records than there are regions is no error; the list is cut to fit.
    EXPECT_EQ(Inspect(1).size(), 1U);
}

TEST_F(Diagnostics, CheckTheirArgumentsAndClearTheRecordsThatAreLeftOver) {
    const auto surface = board.As<IZelTitleServerSurfaceTest>();
    CRegionTestInfo record{};
    // A value that must be gone after the successful call, which finds no regions and clears the
    // unused record.
    record.z = 5;
    LONG count = -1;
    EXPECT_RESULT(surface->GetRegionsTestInfo(0, &record, &count), E_INVALIDARG);
    EXPECT_RESULT(surface->GetRegionsTestInfo(-1, &record, &count), E_INVALIDARG);
    EXPECT_RESULT(surface->GetRegionsTestInfo(1, nullptr, &count), E_POINTER);
    EXPECT_RESULT(surface->GetRegionCount(nullptr), E_POINTER);
    EXPECT_OK(surface->GetRegionsTestInfo(1, &record, &count));
    EXPECT_EQ(std::tuple(count, record.z), std::tuple(0, 0));

    const Region inactive = client.CreateRegion();
    EXPECT_OK(surface->GetRegionCount(&count));
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace zeltest
