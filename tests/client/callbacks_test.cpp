#include <array>
#include <atomic>
#include <numeric>

#include "tests/support/callback_listener.h"
#include "tests/support/import_redirect.h"

namespace zeltest {
namespace {

constexpr auto kSound = NamedRegionCallbackType_Sound;
constexpr auto kVideo = NamedRegionCallbackType_Video;
constexpr auto kCustomData = NamedRegionCallbackType_CustomData;

std::atomic<ULONGLONG> tickCount = 1'000'000;

ULONGLONG WINAPI ReadTickCount() {
    return tickCount;
}

// A region named "Cam" with two languages and a custom-data type, on a clock that only the test moves.
class Callbacks : public testing::Test {
protected:
    Callbacks() {
        Require(zel::CreateObject(m_pListener), "CreateObject");
        m_Board.SetSound({.moreLanguages = {L"French"}});
        m_Board.AddCustomDataType(L"Captions", {L"English", L"French"});
        m_Region = m_Client.AddRegion({0, 0, 4, 2}, 1);
        m_Region.Name(L"Cam");
        Require(Sound()->CreateSoundFifo(0, 1), "CreateSoundFifo");
        Require(Sound()->CreateSoundFifo(1, 1), "CreateSoundFifo");
        std::iota(m_Samples.begin(), m_Samples.end(), BYTE{1});
    }

    ~Callbacks() override {
        m_pListener->onEvent = nullptr;
        m_pListener->UnregisterClass();
    }

    void Register(CNamedRegionCallbackType type, const std::wstring& initText, const std::wstring& name = L"Cam") {
        m_pListener->Register(m_Client, name, type, initText);
    }

    // A frame publishes the version of the registrations, and two seconds let the region look at it.
    void LetRefresh() {
        m_Board.Render();
        tickCount += 2000;
    }

    Events Show(LONG shot) {
        m_Region.Show(Picture::Solid(4, 2, {1, 2, 3, 4}), {.number = shot});
        return m_pListener->Take();
    }

    ULONG AddSound(LONG language, ULONG cb) {
        ULONG added = 0;
        EXPECT_OK(Sound()->AddSound(language, cb, m_Samples.data(), &added, 0));
        return added;
    }

    zel::ZelComPtr<IZelTitleRegionSoundLng> Sound() const { return m_Region.As<IZelTitleRegionSoundLng>(); }

    zel::ObjectPtr<CCallbackListener> m_pListener;
    Board m_Board;
    CImportRedirect m_Clock{L"ZelTavrix.dll", "GetTickCount64", ReadTickCount};
    Client m_Client{m_Board};
    Region m_Region;
    std::vector<BYTE> m_Samples = std::vector<BYTE>(1 << 20);
};

std::string Video(const std::string& label, LONG shot) {
    return label + ": video " + std::to_string(shot) + " 4 2 0 bytes 32 1 4";
}

TEST_F(Callbacks, AreLookedForEveryTwoSecondsAndEndWithTheirRegion) {
    Register(kVideo, L"a");
    m_Board.Render();
    tickCount += 1999;
    EXPECT_EQ(Show(1), Events{});
    tickCount += 1;
    EXPECT_EQ(Show(2), (Events{"a: init Cam", Video("a", 2)}));

    Register(kVideo, L"b");
    m_Board.Render();
    EXPECT_EQ(Show(3), Events{Video("a", 3)});
    tickCount += 2000;
    EXPECT_EQ(Show(4), (Events{"b: init Cam", Video("b", 4), Video("a", 4)}));

    m_Region.Release();
    EXPECT_EQ(m_pListener->Take(), (Events{"a: released", "b: released"}));
}

TEST_F(Callbacks, SeeThePictureAsItIsQueued) {
    Register(kVideo, L"a");
    LetRefresh();
    BYTE* space = nullptr;
    ULONG granted = 0;
    ASSERT_OK(m_Region->GetShotBuff(24, 24, &space, &granted, 0));
    std::iota(space, space + 24, BYTE{100});
    CTitleShotInfo info{TitleShotDataType_UYVY, 7, 4, 2};
    ASSERT_OK(m_Region->ConfirmShotSize(8, 16, &info));
    ASSERT_OK(m_Region.AddShot(Picture::Solid(2, 2, kBlue), {.number = 8}));
    EXPECT_EQ(m_pListener->Take(),
              (Events{"a: init Cam", "a: video 7 4 2 2 bytes 16 108 123", "a: video 8 4 2 0 bytes 32 255 0"}));
}

TEST_F(Callbacks, AreBroughtLevelAndThenHearWhatTheServerAccepts) {
    ASSERT_OK(Sound()->AddSilence(0, 4000));
    ASSERT_OK(Sound()->SetSoundShot(0, 10));
    AddSound(0, 40);
    ASSERT_OK(Sound()->AddSilence(0, 60));
    ASSERT_OK(Sound()->SetSoundShot(1, 20));
    AddSound(1, 8);
    Register(kSound, L"a");
    LetRefresh();
    AddSound(0, 12);
    EXPECT_EQ(m_pListener->Take(), (Events{"a: init Cam", "a: shot 10", "a: silence 100", "a: lng 1 shot 20",
                                           "a: lng 1 silence 8", "a: sound bytes 12 1 12"}));

    ASSERT_OK(m_Region.As<IZelTitleRegionSound>()->AddSilence(16));
    ASSERT_OK(Sound()->SetSoundShot(1, 30));
    ASSERT_OK(Sound()->AddSilence(1, 24));
    ASSERT_OK(Sound()->AproximateVolume(0, 0, 0.5, 1.0, SoundTransitionType_Line));
    EXPECT_RESULT(Sound()->AddSilence(2, 4), E_INVALIDARG);
    const ULONG taken = AddSound(1, static_cast<ULONG>(m_Samples.size()));
    ASSERT_LT(taken, m_Samples.size());
    EXPECT_EQ(m_pListener->Take(),
              (Events{"a: silence 16", "a: lng 1 shot 30", "a: lng 1 silence 24",
                      "a: lng 1 sound bytes " + std::to_string(taken) + " 1 " + std::to_string(taken % 256)}));
}

TEST_F(Callbacks, GetHoursOfMissedSoundInPieces) {
    for (int piece = 0; piece < 5; ++piece) {
        ASSERT_OK(Sound()->AddSilence(0, 1'000'000'000));
    }
    Register(kSound, L"plain");
    LetRefresh();
    EXPECT_EQ(Show(0), (Events{"plain: init Cam", "plain: shot 0", "plain: silence 2147281920",
                               "plain: silence 2147281920", "plain: silence 705436160"}));
}

TEST_F(Callbacks, ThatFailOnceAreLeftOutForGood) {
    ASSERT_OK(Sound()->AddSilence(0, 8));
    for (const wchar_t* initText : {L"a!init", L"b!silence", L"c!lng 1 shot", L"d!sound", L"plain", L"sound"}) {
        Register(kSound, initText);
    }
    CLSID missing = zel::OsCreateGuid();
    ASSERT_OK(m_Client.As<IZelTitleNamedRegionsCallbacks>()->CreateRegionCallback(
        Bstr(L"Cam"), kSound, &missing, nullptr, m_pListener->GetControllingUnknown(), nullptr));
    LetRefresh();
    Show(0);
    AddSound(0, 4);
    EXPECT_EQ(m_pListener->Take(),
              (Events{"sound: sound bytes 4 1 4", "plain: sound bytes 4 1 4", "d: sound bytes 4 1 4"}));
    AddSound(1, 4);
    EXPECT_EQ(m_pListener->Take(), Events{"sound: lng 1 sound bytes 4 1 4"});

    Register(kCustomData, L"later");
    LetRefresh();
    AddSound(0, 8);
    EXPECT_EQ(m_pListener->Take(), (Events{"later: init Cam", "sound: sound bytes 8 1 8"}));
}

TEST_F(Callbacks, SeeTheCustomDataOfARegionWithAName) {
    Register(kCustomData, L"a");
    LetRefresh();
    const auto data = m_Region.As<IZelTitleRegionCustomData2>();
    ASSERT_OK(data->AddCustomDataBSTR(0, 1, 5'000'000'000, Bstr(L"A\u4200")));
    ASSERT_OK(data->AddCustomDataBuff(0, 0, 6, m_Samples.data(), 3));
    EXPECT_RESULT(data->AddCustomDataBuff(1, 0, 7, m_Samples.data(), 3), E_INVALIDARG);
    EXPECT_EQ(m_pListener->Take(),
              (Events{"a: init Cam", "a: data 0 1 5000000000 bytes 4 65 66", "a: data 0 0 6 bytes 3 1 3"}));

    m_Region.Name(L"");
    EXPECT_RESULT(data->AddCustomDataBSTR(0, 0, 8, Bstr(L"A")), E_ACCESSDENIED);
    EXPECT_RESULT(data->AddCustomDataBuff(0, 0, 8, m_Samples.data(), 3), E_ACCESSDENIED);
    EXPECT_EQ(m_pListener->Take(), Events{});
}

TEST_F(Callbacks, FollowARenameEvenWhenBothNamesHaveTheSameVersion) {
    Register(kVideo, L"a", L"Cam");
    Register(kVideo, L"b", L"Vtr");
    LetRefresh();
    Show(1);
    m_Region.Name(L"");
    LetRefresh();
    EXPECT_EQ(Show(2), Events{});

    m_Region.Name(L"Vtr");
    LetRefresh();
    EXPECT_EQ(Show(3), (Events{"b: init Vtr", "a: released", Video("b", 3)}));
}

TEST_F(Callbacks, AreReleasedOnceTheirRegistrantHasGone) {
    // Each object holds a reference to the target of its region.
    const auto references = [&] {
        m_Client.Target()->AddRef();
        return m_Client.Target()->Release();
    };
    const ULONG before = references();
    Client registrant(m_Board);
    m_pListener->Register(registrant, L"Cam", kVideo, L"a");
    Register(kVideo, L"b");
    LetRefresh();
    Show(1);
    EXPECT_EQ(references(), before + 2);

    registrant.Release();
    ASSERT_TRUE(WaitUntil([&] { return m_Board.ClientCount() == 1; }));
    LetRefresh();
    EXPECT_EQ(Show(2), Events{Video("b", 2)});
    EXPECT_EQ(references(), before + 1);
}

TEST_F(Callbacks, MayRenameAndFeedTheirRegionWhileTheyAreCalled) {
    Register(kVideo, L"a");
    Register(kVideo, L"b");
    Register(kVideo, L"c", L"Vtr");
    LetRefresh();
    Show(1);
    m_pListener->onEvent = [&](const std::string& event) {
        if (event == Video("b", 2)) {
            m_Region.Name(L"Vtr");
            LetRefresh();
            m_Region.Show(Picture::Solid(4, 2, {9, 9, 9, 9}), {.number = 3});
        } else if (event == "c: init Vtr") {
            m_Region.Name(L"Cam");
            LetRefresh();
            AddSound(0, 4);
        }
    };
    EXPECT_EQ(Show(2),
              (Events{Video("b", 2), "b: video 3 4 2 0 bytes 32 9 9", "a: video 3 4 2 0 bytes 32 9 9", Video("a", 2)}));
    EXPECT_EQ(Show(4), (Events{"c: init Vtr", "b: released", "a: released", Video("c", 4)}));
    EXPECT_EQ(Show(5), (Events{"b: init Cam", "a: init Cam", "c: released", Video("b", 5), Video("a", 5)}));
}

}  // namespace
}  // namespace zeltest
