#include <array>
#include <climits>
#include <span>

#include "tests/interfaces/mirror.h"
#include "tests/support/child_process.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

using zel::ZelComBSTR;
using zel::ZelComPtr;

template <class Mirror>
ZelComPtr<IUnknown> Make() {
    ZelComPtr<IUnknown> mirror;
    EXPECT_OK(zel::ZelComObject<Mirror>::CreateInstance(nullptr, IID_IUnknown, mirror.PutVoid()));
    return mirror;
}

const CChildRole kMirrors("mirrors", [](CChannel& parent, const Arguments& /*arguments*/) {
    for (const auto make : {Make<CTargetMirror>, Make<CNamesMirror>, Make<CRegionMirror>, Make<CBoardMirror>}) {
        parent.SendObject(make().Get());
    }
    parent.WaitUntilClosed();
});

// The mirrors in a second process, which has to end cleanly whatever it was sent.
class Marshalling : public testing::Test {
protected:
    void SetUp() override {
        for (ZelComPtr<IUnknown>& mirror : m_Mirrors) {
            mirror = m_Child.Channel().ReceiveObject();
            ASSERT_TRUE(mirror);
        }
    }

    void TearDown() override {
        m_Mirrors = {};
        EXPECT_EQ(m_Child.Wait(), 0U);
    }

    template <class Interface>
    ZelComPtr<Interface> Remote() const {
        for (const ZelComPtr<IUnknown>& mirror : m_Mirrors) {
            if (ZelComPtr<Interface> proxy{mirror}) {
                return proxy;
            }
        }
        throw std::runtime_error("No proxy for the interface");
    }

private:
    CChildProcess m_Child{kMirrors};
    std::array<ZelComPtr<IUnknown>, 4> m_Mirrors;
};

// The text of a string that the caller owns, which is freed.
std::wstring Take(BSTR text) {
    const std::unique_ptr<OLECHAR, zel::ClosedBy<SysFreeString>> owner(text);
    return text != nullptr ? text : L"(null)";
}

TEST_F(Marshalling, CarriesNumbersAndRecords) {
    CTargetParams format{1920, 1080, 29.97, 0.25, -0.5, 7};
    CTargetParams formatBack{};
    ASSERT_OK(Remote<IZelTitleServerTarget>()->SetTargetParams(&format));
    ASSERT_OK(Remote<IZelTitleServerTarget>()->GetTargetParams(&formatBack));
    EXPECT_EQ(std::memcmp(&format, &formatBack, offsetof(CTargetParams, m_UpperFirst) + sizeof(LONG)), 0);

    ULONGLONG render = 0;
    ULONGLONG show = 0;
    ASSERT_OK(Remote<IZelTitleServerTargetTimesEx>()->AdvanceShotsEx(0x1'0000'0005, ULLONG_MAX));
    ASSERT_OK(Remote<IZelTitleServerTargetTimesEx>()->GetTargetTimes(&render, &show));
    EXPECT_EQ(std::pair(render, show), std::pair(0x1'0000'0005ULL, ULLONG_MAX));

    const auto names = Remote<IZelTitleServerNamedRegions>();
    CNamedRegionStats stats{};
    ASSERT_OK(names->AnimateRegionVolume(nullptr, 0.375, -3, LONG_MIN));
    ASSERT_OK(names->KeepPictureAlive(nullptr, -2, 0));
    ASSERT_OK(names->GetRegionStats(nullptr, &stats));
    EXPECT_EQ(std::tuple(stats.SoundVolume, stats.CurrShot, stats.z, stats.Active),
              std::tuple(0.375, -3, LONG_MIN, -2));
}

TEST_F(Marshalling, CarriesEnumerationsOfAnyValue) {
    for (const LONG index : {23L, 99L, -1L, 0x12345678L}) {
        LONG arrived = 0;
        EXPECT_OK(Remote<IZelTitleServerMiscProperties>()->GetProperty(ZelServerTargetProperty{index}, &arrived));
        EXPECT_EQ(arrived, index);
    }

    CRegionInfo info{};
    info.GlobalShot = ZelTRG_ToAlfa;
    CZelTitleRegionPlacementFlds refused{};
    EXPECT_RESULT(Remote<IZelTitleRegion>()->SetParameters(ZelTRG_All, &refused, &info), S_FALSE);
    EXPECT_EQ(refused, ZelTRG_ToAlfa);
}

TEST_F(Marshalling, RefusesAnInProcessMethodAndServesThoseAfterIt) {
    const auto types = Remote<IZelTitleServerCustomDataTargetLng2>();
    const ZelComBSTR type(L"\u0422\u0438\u0442\u0440");
    EXPECT_RESULT(types->AddCustomDataType(type.Get(), 1, 1), E_NOTIMPL);
    EXPECT_RESULT(types->AddCustomDataLng(type.Get(), type.Get()), E_NOTIMPL);
    EXPECT_RESULT(types->SetCustomDataHelper(type.Get(), types.Get()), E_NOTIMPL);
    EXPECT_RESULT(types->SetCustomDataScaner(type.Get(), types.Get()), E_NOTIMPL);

    ZelComBSTR withZeros;
    *withZeros.Put() = SysAllocStringLen(L"a\0b", 3);
    LONG bytes = 0;
    BSTR language = nullptr;
    EXPECT_OK(types->GetCustomDataLngsCount(withZeros.Get(), &bytes));
    EXPECT_EQ(bytes, 6);
    EXPECT_OK(types->GetCustomDataLngName(type.Get(), 12, &language));
    EXPECT_EQ(Take(language), L"\u0422\u0438\u0442\u044012");
}

TEST_F(Marshalling, DerivedInterfacesInheritAnInProcessMethod) {
    const auto languages = Remote<IZelTitleServerSoundTargetLngM>();
    CSoundTargetParamsM sound{1, 48000, 24, 6, ZelTitleLngSoundFormat_5_1_Surround, SoundSampeType_Float, 59.94};
    CSoundTargetParamsM soundBack{};
    EXPECT_RESULT(languages->AddLng(nullptr), E_NOTIMPL);
    EXPECT_OK(languages->SetSoundTargetParamsM(&sound));
    EXPECT_OK(languages->GetSoundLngParams(0, &soundBack));
    EXPECT_EQ(std::memcmp(&sound, &soundBack, sizeof sound), 0);

    const auto region = Remote<IZelTitleRegionEx>();
    BYTE* address = nullptr;
    ULONG granted = 0;
    CTitleShotInfo shot{TitleShotDataType_UYVY, 1, 720, 576};
    CTitleShotInfoEx shotEx{0, TitleShotDataType_UYVY, 1, 720, 576, 255, 41};
    EXPECT_RESULT(region->GetShotBuff(16, 16, &address, &granted, 0), E_NOTIMPL);
    EXPECT_RESULT(region->ConfirmShotSize(0, 0, &shot), 576);
    EXPECT_OK(region->ConfirmShotSizeEx(0, 0, &shotEx));
    EXPECT_EQ(shotEx.SequenceNumber, 41);

    // So are calls that another proxy makes in the derived interface's name, without checking them.
    EXPECT_RESULT(IZelTitleServerSoundTargetLng_RemoteAddLng_Proxy(
                      reinterpret_cast<IZelTitleServerSoundTargetLng*>(languages.Get())),
                  E_NOTIMPL);
    EXPECT_RESULT(IZelTitleRegion_RemoteGetShotBuff_Proxy(reinterpret_cast<IZelTitleRegion*>(region.Get())), E_NOTIMPL);
}

TEST_F(Marshalling, CarriesArraysAndClearsWhatTheObjectLeftUnwritten) {
    const auto names = Remote<IZelTitleServerNamedRegions>();
    std::vector<BYTE> picture(100'000, 0xAA);
    // The first call leaves a painted buffer on the other process's heap for the second to be given.
    ASSERT_OK(names->GetPreviewRegionShot(nullptr, 100'000, 1, TitleShotDataType_Y210, 100'000, picture.data()));
    ASSERT_OK(names->GetPreviewRegionShot(nullptr, 10, 1, TitleShotDataType_Zel10, 100'000, picture.data()));
    EXPECT_EQ(std::ranges::count(picture, TitleShotDataType_Zel10), 10);
    EXPECT_EQ(std::ranges::count(picture, 0), 99'990);

    std::array levels{1.0, 0.5, 0.75};
    LONG count = 0;
    LONG channels = -1;
    LONG shot = -1;
    ASSERT_OK(names->GetSoundRegionLevels(nullptr, 2, &count, &channels, &shot, levels.data()));
    EXPECT_EQ(levels, (std::array{0.5, 0.25, 0.75}));
    EXPECT_EQ(std::pair(channels, shot), std::pair(0L, 0L));

    std::array<BSTR, 3> list{};
    ASSERT_OK(names->GetNamedRegionsList(3, list.data(), &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Take(list[0]) + Take(list[1]) + Take(list[2]), L"01(null)");

    std::array<CRegionInfo, 2> regions{};
    regions[1].z = -1;
    ASSERT_OK(Remote<IZelTitleServerSurface>()->GetActiveRegionsList(2, regions.data(), &count));
    EXPECT_EQ(std::tuple(regions[0].x0, regions[0].GlobalShot, regions[1].z), std::tuple(1, 12, 0));
}

TEST_F(Marshalling, LeavesANegativeCountToTheObject) {
    const auto names = Remote<IZelTitleServerNamedRegions>();
    for (const LONG most : {0L, -1L, LONG_MIN}) {
        SCOPED_TRACE(most);
        LONG count = 1;
        LONG other = 0;
        CRegionInfo region{};
        region.z = 5;
        EXPECT_OK(Remote<IZelTitleServerSurface>()->GetActiveRegionsList(most, &region, &count));
        EXPECT_EQ(std::pair(count, region.z), std::pair(most, 5L));

        CRegionTestInfo record{};
        BSTR name = nullptr;
        double level = 0;
        BYTE pixel = 0;
        EXPECT_OK(Remote<IZelTitleServerSurfaceTest>()->GetRegionsTestInfo(most, &record, &count));
        EXPECT_OK(names->GetNamedRegionsList(most, &name, &count));
        EXPECT_OK(names->GetSoundRegionLevels(nullptr, most, &count, &other, &other, &level));
        EXPECT_RESULT(names->GetPreviewRegionShot(nullptr, 1, 1, TitleShotDataType_BGRA, most, &pixel),
                      most < 0 ? E_INVALIDARG : S_OK);
    }
}

TEST_F(Marshalling, RefusesACountThatWouldOverflowTheStubsBuffer) {
    // In 32 bits, this many records of 128 bytes come to the size of one.
    constexpr LONG kWrapsAround = (1 << 25) + 1;
    CRegionTestInfo record{};
    LONG count = 0;
    EXPECT_RESULT(Remote<IZelTitleServerSurfaceTest>()->GetRegionsTestInfo(kWrapsAround, &record, &count),
                  zel::HResultFromWin32(RPC_S_INVALID_BOUND));
}

TEST_F(Marshalling, CarriesTheCallbackList) {
    const auto names = Remote<IZelTitleServerNamedRegions>();
    zel::TaskMemPtr<RegionCallbackListEntry> owner;
    const auto fetch = [&] {
        RegionCallbackListEntry* list = nullptr;
        LONG count = 0;
        EXPECT_OK(names->GetRegionCallbacksList(nullptr, &list, &count));
        owner.reset(list);
        return std::span(list, count);
    };
    const auto add = [&](CNamedRegionCallbackType type, GUID* clsid, const wchar_t* text) {
        return names->CreateRegionCallback(nullptr, type, clsid, nullptr, nullptr, ZelComBSTR(text).Get());
    };
    EXPECT_TRUE(fetch().empty());

    GUID clsid = CLSID_ZelTitleRegion;
    EXPECT_RESULT(add(NamedRegionCallbackType_Sound, nullptr, L""), E_INVALIDARG);
    ASSERT_OK(add(NamedRegionCallbackType_Video, &clsid, nullptr));
    ASSERT_OK(add(NamedRegionCallbackType_CustomData, &clsid, L"subtitles"));
    const std::span list = fetch();
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(Take(list[0].InitStr) + Take(list[1].InitStr), L"(null)subtitles");
    EXPECT_EQ(std::tuple(list[1].Type, list[1].Id, list[1].Clsid),
              std::tuple(NamedRegionCallbackType_CustomData, IID_IUnknown, CLSID_ZelTitleRegion));
}

TEST_F(Marshalling, CarriesObjectsAndRecordsThatHoldStrings) {
    const ZelComPtr<IUnknown> holder = Make<CRegionMirror>();
    CTitleFifoId id{0x0102030405060708, 0xF1F2F3F4F5F6F7F8};
    ZelComPtr<IUnknown> cameBack;
    ASSERT_OK(Remote<IZelTitleServerSurface>()->CreateTitleRectRegion(holder.Get(), &id, cameBack.Put()));
    EXPECT_EQ(cameBack, holder);

    std::array<CRegionTestInfo, 2> records{};
    LONG count = 0;
    ASSERT_OK(Remote<IZelTitleServerSurfaceTest>()->GetRegionsTestInfo(2, records.data(), &count));
    EXPECT_EQ(records[1].FifoId, id);
    EXPECT_EQ(records[1].SoundVolume, 0.25);
    EXPECT_EQ(Take(records[0].StatusText) + Take(records[1].Name) + Take(records[1].StatusText), L"0(null)1");
}

TEST_F(Marshalling, CarriesWhatABoardIsHanded) {
    CTargetParams format{1920, 1080, 25.0, 0.0, 0.0, 1};
    const ZelComPtr<IZelTitleRenderHelper_1> board(Make<CBoardMirror>());
    ASSERT_OK(Remote<IZelTitleServerTarget>()->SetTargetParams(&format));
    // The frame's bytes count from 0 to 255 over and over.
    EXPECT_EQ(Remote<IZelTitleServerTarget>()->RenderShot(board.Get()), 1920 * 1080 * 4 / 256 * (255 * 256 / 2));

    std::array<CRenderRegionInfo, 3> regions{};
    regions[2].Reserved = 77;
    EXPECT_EQ(Remote<IZelTitleRenderHelper_4>()->ComposeRegions(reinterpret_cast<BYTE*>(regions.data()), 3), 77);
    EXPECT_EQ(Remote<IZelTitleRenderHelper_4>()->ComposeRegions(nullptr, 0), 0);

    std::array<BYTE, 2> samples{3, 4};
    std::vector first(3, CShotSoundBlock{8, 8, samples.data()});
    std::vector second = first;
    second[2] = {800, 400, &samples[1]};
    std::array tables{first.data(), second.data()};
    EXPECT_EQ(Remote<IZelTitleRenderSoundHelperLng>()->PutSoundLng(2, 3, tables.data()), 404);
}

TEST_F(Marshalling, CarriesCustomDataInTaskMemory) {
    const auto scanner = Remote<IZelTitleCustomDataScaner>();
    std::array<BYTE, 3> bytes{1, 2, 3};
    CCustomDataRecord item{bytes.data(), 3, 0};
    CTitleFifoId id{1, 2};
    ASSERT_OK(scanner->AddCustomData(nullptr, 0, 0, 0, nullptr, &id, &item));

    CCustomDataRecord combined{};
    BSTR name = nullptr;
    ASSERT_OK(scanner->GetCustomData(nullptr, 0, 0, -5'000'000'000, &name, &id, &combined));
    const zel::TaskMemPtr<BYTE> owner(combined.Data);
    EXPECT_EQ(std::vector(combined.Data, combined.Data + combined.cb), (std::vector<BYTE>{3, 2, 1}));
    EXPECT_EQ(Take(name), L"-5000000000");
    EXPECT_EQ(id, (CTitleFifoId{2, 1}));
}

}  // namespace
}  // namespace zeltest
