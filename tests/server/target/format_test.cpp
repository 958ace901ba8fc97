#include <future>
#include <limits>

#include "tests/support/scene.h"

namespace zeltest {
namespace {

struct HardFrame {
    LONG width = 0;
    LONG height = 0;
    LONG aspectX = 0;
    LONG aspectY = 0;
};

void ExpectHardFrame(IZelTitleServerTarget* target, const HardFrame& expected) {
    HardFrame frame;
    CTitleShotDataType type{};
    ASSERT_OK(As<IZelTitleServerSurfaceBackground>(target)->GetHardFrameParams(&frame.width, &frame.height,
                                                                               &frame.aspectX, &frame.aspectY, &type));
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
    EXPECT_EQ(frame.aspectX, expected.aspectX);
    EXPECT_EQ(frame.aspectY, expected.aspectY);
    EXPECT_EQ(type, TitleShotDataType_UYVY);
}

void ExpectFormat(IZelTitleServerTarget* target, const CTargetParams& expected) {
    CTargetParams params{};
    ASSERT_OK(target->GetTargetParams(&params));
    EXPECT_EQ(params.m_DX, expected.m_DX);
    EXPECT_EQ(params.m_DY, expected.m_DY);
    EXPECT_EQ(params.m_FrameRate, expected.m_FrameRate);
    EXPECT_EQ(params.m_UpperFieldTimerShift, expected.m_UpperFieldTimerShift);
    EXPECT_EQ(params.m_LowerFieldTimerShift, expected.m_LowerFieldTimerShift);
    EXPECT_EQ(params.m_UpperFirst, expected.m_UpperFirst);
}

zel::ZelComPtr<IZelTitleServerTarget> FreshTarget() {
    return Create<IZelTitleServerTarget>(CLSID_ZelTitleServerTarget);
}

TEST(TargetFormat, StartsAsStandardDefinition) {
    const auto target = FreshTarget();
    ExpectFormat(target.Get(), {720, 576, 25.0, 0.0, 0.02, 1});
    ExpectHardFrame(target.Get(), {720, 576, 4, 3});
    ULONG mask = 0;
    EXPECT_OK(As<IZelTitleServerVideoFormats>(target)->GetTargetVideoFormatsMask(&mask));
    EXPECT_EQ(mask, 0xBDU);
}

TEST(TargetFormat, GivesTheDeviceItsSizeUnlessTheBoardHasGivenBothSides) {
    const struct {
        LONG deviceWidth, deviceHeight, wide;
        VideoFormat format;
        HardFrame expected;
        LONG expectedWide;
    } cases[] = {
        {0, 0, 0, {1920, 1080}, {1920, 1080, 16, 9}, 1},    {0, 0, 1, {1024, 768}, {1024, 768, 4, 3}, 0},
        {1280, 0, 0, {2048, 1024}, {2048, 1024, 18, 9}, 0}, {1280, 720, 0, {720, 576}, {1280, 720, 4, 3}, 0},
        {720, 576, 1, {720, 576}, {720, 576, 16, 9}, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        const auto target = FreshTarget();
        const auto properties = As<IZelTitleServerMiscProperties>(target);
        ASSERT_OK(properties->SetProperty(ZelServerTargetProperty_RealDeviceDX, test.deviceWidth));
        ASSERT_OK(properties->SetProperty(ZelServerTargetProperty_RealDeviceDY, test.deviceHeight));
        ASSERT_OK(properties->SetProperty(ZelServerTargetProperty_RealDevice_16_9, test.wide));
        CTargetParams params = test.format.Params();
        ASSERT_OK(target->SetTargetParams(&params));

        ExpectFormat(target.Get(), test.format.Params());
        ExpectHardFrame(target.Get(), test.expected);
        LONG wide = -1;
        EXPECT_OK(properties->GetProperty(ZelServerTargetProperty_RealDevice_16_9, &wide));
        EXPECT_EQ(wide, test.expectedWide);
    }
}

TEST(TargetFormat, MakesABlankFrameWhoseLinesAreMultiplesOf64Bytes) {
    Board board;
    for (const auto& [width, stride] : {std::pair{1366, 5504}, {720, 2880}, {2, 64}}) {
        SCOPED_TRACE(width);
        board.SetFormat({width, 6});
        EXPECT_TRUE(Matches(board.Render(), board.Blank()));
        EXPECT_EQ(board.LastDelivery().stride, stride);
        EXPECT_EQ(board.LastDelivery().cb, 6 * stride);
    }
}

TEST(TargetFormat, IsRefusedWhenItCannotDescribeAPicture) {
    Board board;
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    const VideoFormat formats[] = {{0, 48},       {64, 0},           {-64, 48},           {64, -48},
                                   {64, 48, 0},   {64, 48, -25},     {64, 48, kInfinite}, {64, 48, kNoNumber},
                                   {1 << 30, 48}, {1 << 16, 1 << 16}};
    for (const VideoFormat& format : formats) {
        SCOPED_TRACE(&format - formats);
        CTargetParams params{format.width, format.height, format.frameRate, 0, 0.02, 1};
        EXPECT_RESULT(board.Target()->SetTargetParams(&params), E_INVALIDARG);
    }
    EXPECT_RESULT(board.Target()->SetTargetParams(nullptr), E_POINTER);
    EXPECT_RESULT(board.Target()->GetTargetParams(nullptr), E_POINTER);
    ExpectFormat(board.Target(), board.Format().Params());
}

TEST(TargetFormat, IsFixedWhileARegionExists) {
    Board board;
    Region region = Client(board).CreateRegion();
    CTargetParams larger = VideoFormat{128, 96}.Params();
    EXPECT_RESULT(board.Target()->SetTargetParams(&larger), E_INVALIDARG);
    ExpectFormat(board.Target(), board.Format().Params());

    region.Release();
    ASSERT_TRUE(WaitUntil([&] { return board.RegionCount() == 0; }));
    EXPECT_OK(board.Target()->SetTargetParams(&larger));
}

TEST(TargetProperties, HaveTheirDefaultsAndKeepWhatIsWritten) {
    constexpr LONG kDefaults[] = {0, 0, -1, 1, 500, 0, 2, 2, 2, 2, 0, 720, 576, 0, 0, 1, 5, 0, 0, 0, 0, 0, 2, 2};
    const std::set<int> switches{14, 15, 17, 18, 19, 20, 21};
    const auto properties = As<IZelTitleServerMiscProperties>(FreshTarget());
    const auto read = [&](int index) {
        LONG value = 0;
        EXPECT_OK(properties->GetProperty(static_cast<ZelServerTargetProperty>(index), &value));
        return value;
    };
    for (int index = 0; index < std::ssize(kDefaults); ++index) {
        EXPECT_EQ(read(index), kDefaults[index]) << index;
        EXPECT_OK(properties->SetProperty(static_cast<ZelServerTargetProperty>(index), 100 + index));
    }
    for (int index = 0; index < std::ssize(kDefaults); ++index) {
        EXPECT_EQ(read(index), switches.contains(index) ? 1 : 100 + index) << index;
    }
    EXPECT_OK(properties->SetProperty(ZelServerTargetProperty_RealDeviceDX, 0));
    EXPECT_EQ(read(ZelServerTargetProperty_RealDeviceDX), 720);
}

TEST(TargetProperties, EndAtTheLastIndex) {
    const auto properties = As<IZelTitleServerMiscProperties>(FreshTarget());
    for (const int index : {24, -1}) {
        LONG value = 0;
        EXPECT_RESULT(properties->SetProperty(static_cast<ZelServerTargetProperty>(index), 1), E_NOTIMPL);
        EXPECT_RESULT(properties->GetProperty(static_cast<ZelServerTargetProperty>(index), &value), E_NOTIMPL);
        EXPECT_RESULT(properties->GetProperty(static_cast<ZelServerTargetProperty>(index), nullptr), E_POINTER);
    }
}

TEST(TargetProperties, NameIsKeptAsItIsGiven) {
    const auto naming = As<IZelTitleServerTargetName>(FreshTarget());
    zel::ZelComBSTR name;
    EXPECT_OK(naming->GetTargetName(name.Put()));
    EXPECT_EQ(name.View(), L"Unknamed");
    EXPECT_OK(naming->SetTargetName(Bstr(L"Programme")));
    EXPECT_OK(naming->GetTargetName(name.Put()));
    EXPECT_EQ(name.View(), L"Programme");
    EXPECT_OK(naming->SetTargetName(nullptr));
    EXPECT_OK(naming->GetTargetName(name.Put()));
    EXPECT_EQ(name.Get(), nullptr);
    EXPECT_RESULT(naming->GetTargetName(nullptr), E_POINTER);
}

TEST(TargetProperties, DeviceAndNameDoNotChangeInTheMiddleOfAFrame) {
    Board board;
    const std::function<void()> changes[] = {
        [&] { board.SetProperty(ZelServerTargetProperty_RealDeviceDX, 32); },
        [&] { board.SetProperty(ZelServerTargetProperty_RealDeviceDY, 24); },
        [&] { board.SetProperty(ZelServerTargetProperty_RealDevice_16_9, 1); },
        [&] { EXPECT_OK(board.As<IZelTitleServerTargetName>()->SetTargetName(Bstr(L"Other"))); },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(&change - changes);
        std::future<void> changing;
        board.Settings().onCall = [&](Helper /*helper*/) {
            changing = std::async(std::launch::async, change);
            EXPECT_EQ(changing.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        };
        board.Render();
        changing.get();
    }
}

TEST(DeviceSize, IsRefusedWhenItCannotDescribeAPicture) {
    Board board;
    for (const LONG side : {-1, 16385}) {
        EXPECT_RESULT(
            board.As<IZelTitleServerMiscProperties>()->SetProperty(ZelServerTargetProperty_RealDeviceDY, side),
            E_INVALIDARG);
    }
    EXPECT_TRUE(Matches(board.Render(), board.Blank()));
}

}  // namespace
}  // namespace zeltest
