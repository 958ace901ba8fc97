/*
 * The tests queue data in regions for certain shots and check what comes out with the frame that
 * shows each shot. They queue through Title, render through the fixture's board and read the calls
 * that its sink has logged. Take and DataOfFrames empty the log as they read it, so a check sees
 * only what has come since the one before. Some tests put a scanner or a sink of its own in the
 * way of a type, and one runs a model of the queue's rules beside the real queues for 3000 random
 * steps. The last tests cover the table of types and languages and its error results.
 */
#include <fmt/xchar.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>

#include "framework/os_services.h"
#include "tests/support/import_redirect.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

using Texts = std::vector<std::wstring>;

constexpr Rect kCorner{0, 0, 8, 8};
// These are places in the table and follow from the order in which the fixture adds the two types.
constexpr LONG kCaptions = 0;
constexpr LONG kCues = 1;

// "Captions/1 (41) at 3 from Logo: text" for each call, and nothing of it is left for the next time.
Texts Take(std::vector<ReceivedCustomData>& calls) {
    Texts texts;
    // The calls are moved out before the loop, so the caller's log is empty afterwards and may
    // fill again.
    for (const ReceivedCustomData& call : std::exchange(calls, {})) {
        texts.push_back(fmt::format(L"{}/{} ({}) at {}", call.type, call.language, call.typeParam, call.globalShot));
        // Calls without data, such as announcements of a source, leave out the region's name too.
        if (!call.data.empty()) {
            texts.back() += L" from " + call.name + L": " + std::wstring(call.data.begin(), call.data.end());
        }
    }
    return texts;
}

zel::ObjectPtr<CRenderHelper> MakeSink() {
    zel::ObjectPtr<CRenderHelper> sink;
    Require(zel::CreateObject(sink), "CreateObject");
    return sink;
}

// Joins the items of all regions into one for each language.
class CJoiningScanner : public zel::ZelComObjectRoot<CJoiningScanner, &zel::CLINFO_NULL>,
                        public IZelTitleCustomDataScaner {
public:
    using Interfaces = zel::InterfaceList<IZelTitleCustomDataScaner>;

    // Differs from the region's id, so a test can tell that an item came from the scanner.
    static constexpr CTitleFifoId kOwnId{12, 34};

    STDMETHODIMP SetName(BSTR /*Name*/) override { return Note(L"name"); }
    STDMETHODIMP SetCustomDataSource(BSTR /*TypeName*/, LONG LngIndex, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                                     CTitleFifoId* /*SourceId*/) override {
        return Note(fmt::format(L"source {}", LngIndex));
    }
    STDMETHODIMP AddCustomData(BSTR /*TypeName*/, LONG LngIndex, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                               BSTR RegionName, CTitleFifoId* /*RegionId*/, CCustomDataRecord* Data) override {
        // The bytes are copied into the string at once, in the order of the calls, so the order of
        // the regions shows in the result.
        m_Joined[LngIndex].append(Data->Data, Data->Data + Data->cb);
        return Note(fmt::format(L"add {} {}", LngIndex, RegionName));
    }
    STDMETHODIMP GetCustomData(BSTR /*TypeName*/, LONG LngIndex, LONG /*TypeParam*/, LONGLONG /*GlobalShot*/,
                               BSTR* pName, CTitleFifoId* pId, CCustomDataRecord* pData) override {
        // Taking the string out leaves the language empty for the next frame. The name and the
        // bytes are handed over to the caller, who has to free them; this is why they come from
        // the BSTR and the task allocator.
        const std::string joined = std::exchange(m_Joined[LngIndex], {});
        *pName = zel::ZelComBSTR(L"all").Detach();
        *pId = kOwnId;
        *pData = {static_cast<BYTE*>(zel::OsTaskMemAlloc(joined.size())), static_cast<ULONG>(joined.size()), 0};
        std::ranges::copy(joined, pData->Data);
        return Note(fmt::format(L"get {}", LngIndex));
    }

    Texts calls;

private:
    // A failure here is to change nothing.
    HRESULT Note(const std::wstring& call) {
        // The call is noted and then reported as failed, although the work has been done. The
        // tests still expect the data to arrive.
        calls.push_back(call);
        return E_FAIL;
    }

    std::map<LONG, std::string> m_Joined;
};

// A named region with a picture, reached without a client in between.
class Title : public BareRegion {
public:
    Title(const Board& board, const wchar_t* name, LONG z) : BareRegion(board, kCorner, z) {
        Require(As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(name)), "SetTitleRegionName");
        Show(Picture::Solid(8, 8, kWhite), 0);
    }

    // Returns the result for tests that expect an error. The string is taken by value because the
    // interface wants a pointer to writable bytes, and it is gone once the call returns.
    HRESULT Offer(LONG type, LONG language, LONGLONG shot, std::string data) const {
        return As<IZelTitleServerRegionCustomData2>()->AddCustomDataBuff(
            type, language, shot, reinterpret_cast<BYTE*>(data.data()), static_cast<ULONG>(data.size()));
    }
    void Queue(LONG type, LONG language, LONGLONG shot, const std::string& data) const {
        Require(Offer(type, language, shot, data), "AddCustomDataBuff");
    }
    void ClaimSource(bool claims = true) const {
        Require(As<IZelTitleServerRegionProperties>()->SetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource,
                                                                              claims ? 1 : 0),
                "SetTitleRegionProperty");
    }
};

// Has the signature of CoTaskMemAlloc, so that it can stand in for it.
void* WINAPI NoMemory(SIZE_T /*bytes*/) {
    return nullptr;
}

// Captions come from every region, cues from the frame's source alone.
class CustomData : public testing::Test {
protected:
    // The numbers 41 and 42 come back in brackets in the texts of Take. The last argument limits
    // the cues to the source of the frame.
    CustomData() {
        board.AddCustomDataType(L"Captions", {L"en", L"de"}, 41);
        board.AddCustomDataType(L"Cues", {L"all"}, 42, 1);
    }

    Texts NextFrame(LONG shots = 1) {
        board.Render(shots);
        return Take(board.Log().customData);
    }

    // Only the bytes, frame by frame.
    std::vector<std::string> DataOfFrames(int frames) {
        // One string for each frame; the items of a frame run together in the order in which they
        // were handed out.
        std::vector<std::string> all(frames);
        for (std::string& data : all) {
            board.Render();
            for (const ReceivedCustomData& item : std::exchange(board.Log().customData, {})) {
                data += item.data;
            }
        }
        return all;
    }

    // The scanner is returned for its list of calls. A test may drop it and still have its type
    // scanned.
    zel::ObjectPtr<CJoiningScanner> Scan(const wchar_t* type) const {
        zel::ObjectPtr<CJoiningScanner> scanner;
        Require(zel::CreateObject(scanner), "CreateObject");
        Require(types->SetCustomDataScaner(Bstr(type), scanner->GetControllingUnknown()), "SetCustomDataScaner");
        return scanner;
    }

    Board board;
    // Asked of the board while the fixture is built, so it has to be declared after it.
    const zel::ZelComPtr<IZelTitleServerCustomDataTargetLng2> types = board.As<IZelTitleServerCustomDataTargetLng2>();
};

using PerFrame = std::vector<std::string>;

TEST_F(CustomData, ArrivesInTheFrameThatShowsItsShot) {
    // Puts the board five shots ahead of the regions, whose own count starts at 0. Data for local
    // shot 1 thus arrives when the global shot stands at 7.
    board.RenderFrames(5);
    const Title logo(board, L"Logo", 2);
    const Title ticker(board, L"Ticker", 1);
    // Queued out of order on purpose: the items are expected by language, and within a language
    // Logo before Ticker.
    ticker.Queue(kCaptions, 0, 1, "t-en");
    logo.Queue(kCaptions, 1, 1, "l-de");
    logo.Queue(kCaptions, 0, 1, "l-en");
    logo.Queue(kCaptions, 0, 2, "");
    ASSERT_OK(logo.As<IZelTitleServerRegionCustomData2>()->AddCustomDataBSTR(kCaptions, 1, 3, Bstr(L"hi")));

    // This frame shows local shot 0, for which nothing was queued.
    EXPECT_EQ(NextFrame(), Texts{});
    board.Render();
    // Checked before Take empties the log. The second of the three calls is Ticker's.
    EXPECT_TRUE(board.Log().customData.at(1).id == ticker.Id());
    // The global shot has moved on by the time the data is handed over.
    EXPECT_EQ(Take(board.Log().customData),
              (Texts{L"Captions/0 (41) at 7 from Logo: l-en", L"Captions/0 (41) at 7 from Ticker: t-en",
                     L"Captions/1 (41) at 7 from Logo: l-de"}));
    EXPECT_EQ(NextFrame(), Texts{});
    // A BSTR travels as its raw UTF-16 bytes, four for two letters. The length is given because
    // the literal would otherwise end at its first null byte.
    EXPECT_EQ(DataOfFrames(2), (PerFrame{std::string("h\0i\0", 4), ""}));
}

TEST_F(CustomData, OfAFrameOfSeveralShotsIsThatOfTheLast) {
    const Title logo(board, L"Logo", 1);
    for (int shot = 0; shot < 5; ++shot) {
        logo.Queue(kCaptions, 0, shot, std::to_string(shot));
    }
    EXPECT_EQ(DataOfFrames(1), PerFrame{"0"});
    // The frame covers shots 1, 2 and 3. Only the data of 3 comes out, and that of 1 and 2 is
    // lost.
    EXPECT_EQ(NextFrame(3), Texts{L"Captions/0 (41) at 4 from Logo: 3"});
    // A frame of no shots does not hand out the data of shot 3 again.
    EXPECT_EQ(NextFrame(0), Texts{});
    EXPECT_EQ(DataOfFrames(1), PerFrame{"4"});
}

TEST_F(CustomData, ReplacesThatOfItsShotAndLaterOnesUnlessItCannotBeStored) {
    const Title logo(board, L"Logo", 1);
    for (int shot = 0; shot < 4; ++shot) {
        logo.Queue(kCaptions, 0, shot, std::to_string(shot));
    }
    // Replaces the item of shot 2 and takes that of shot 3 with it, so the fourth frame has none.
    logo.Queue(kCaptions, 0, 2, "new");
    {
        // The redirection lasts only to the end of the block; the frames after it need the
        // allocator again.
        const CImportRedirect shortage(L"ZelTavrix.dll", "CoTaskMemAlloc", NoMemory);
        // Stored, this item would have cleared the queue from shot 0 on. The frames below show
        // that a failed call leaves the old items alone.
        EXPECT_RESULT(logo.Offer(kCaptions, 0, 0, "lost"), E_OUTOFMEMORY);
    }
    EXPECT_EQ(DataOfFrames(4), (PerFrame{"0", "1", "new", ""}));
}

// The items of one queue as the rules have them: an item replaces those of its shot and of later ones, a flush takes
// those before its shot, and a frame hands out that of the last shot that it showed and lets the older ones go.
class QueueRules {
public:
    void Add(LONGLONG shot, const std::string& data) {
        // Erases from the first item at or after the shot, so the emplace below never meets its
        // own key. With items at 3, 5 and 7, adding one at 5 leaves 3 and the new 5.
        m_Items.erase(m_Items.lower_bound(shot), m_Items.end());
        m_Items.emplace(shot, data);
    }
    void Flush(LONGLONG untilShot) { m_Items.erase(m_Items.begin(), m_Items.lower_bound(untilShot)); }
    void FlushAll() { m_Items.clear(); }
    // Once the frame has moved the region on to the local shot given.
    std::string Take(LONGLONG localShot) {
        // The region already stands at the next shot, so the one just shown is one less. An item
        // may also be queued for that shot after it was shown; then even a frame of no shots hands
        // it out.
        const auto shown = m_Items.find(localShot - 1);
        std::string data = shown != m_Items.end() ? shown->second : "";
        Flush(localShot);
        return data;
    }

private:
    std::map<LONGLONG, std::string> m_Items;
};

// Items come for shots near and far, are replaced, flushed and passed over, a few or thousands at a time, and the
// queues hand out what the rules say, frame by frame, however the items leave them.
TEST_F(CustomData, HandsOutWhatTheRulesSayWhateverLeavesTheQueues) {
    // The seed is fixed, so a failing step can be reached again.
    std::mt19937 random(11);
    const auto between = [&](LONGLONG least, LONGLONG most) {
        return std::uniform_int_distribution<LONGLONG>(least, most)(random);
    };
    // Past the first frame, which works off one shot however many have elapsed.
    board.Render();
    const Title logo(board, L"Logo", 1);
    std::array<QueueRules, 2> languages;
    LONGLONG localShot = 0;
    // Stops at the first failure, because once the model and the queues differ, the later steps
    // would only repeat it.
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
        SCOPED_TRACE(step);
        // Of a hundred steps, about 55 queue one item, 3 queue thousands, 4 flush up to a shot, 1
        // flushes all, 4 move the region on and 33 render.
        const LONGLONG choice = between(0, 99);
        const auto language = static_cast<LONG>(between(0, 1));
        if (choice < 55) {
            // Reaches back two shots, so some items come for shots that have already passed.
            const LONGLONG shot = localShot + between(-2, 12);
            // The step is part of the data, so an item and its replacement for the same shot can
            // be told apart.
            const std::string data = std::to_string(shot) + "." + std::to_string(step);
            logo.Queue(kCaptions, language, shot, data);
            languages[language].Add(shot, data);
        } else if (choice < 58) {
            // Thousands at once, far ahead, as a client that queues a whole programme does.
            const LONGLONG first = localShot + between(20, 100);
            // The shots ascend, so none of these items replaces another, but the first clears
            // whatever was queued from its shot on.
            for (LONGLONG shot = first; shot < first + 2000; ++shot) {
                logo.Queue(kCaptions, language, shot, std::to_string(shot));
                languages[language].Add(shot, std::to_string(shot));
            }
        } else if (choice < 62) {
            const LONGLONG until = localShot + between(-2, 30);
            ASSERT_OK(logo->FlushShots(static_cast<LONG>(until)));
            for (QueueRules& rules : languages) {
                rules.Flush(until);
            }
        } else if (choice < 63) {
            ASSERT_OK(logo->FlushAllShots());
            for (QueueRules& rules : languages) {
                rules.FlushAll();
            }
        } else if (choice < 67) {
            // Jumps over as many as 2500 shots without a frame. The model's items stay for now;
            // its next Take drops those that were passed over.
            localShot += between(0, 2500);
            CRegionInfo info{};
            info.CurrShot = static_cast<LONG>(localShot);
            CZelTitleRegionPlacementFlds refused{};
            ASSERT_OK(logo->SetParameters(ZelTRG_CurrShot, &refused, &info));
        } else {
            // Three choices in 33 give a frame of no shots, three give one of 2 to 15, and the
            // rest a single shot.
            const LONG shots = choice < 70 ? 0 : choice < 73 ? static_cast<LONG>(between(2, 15)) : 1;
            localShot += shots;
            std::string expected;
            // Language 0 goes before language 1, as the board hands them out.
            for (QueueRules& rules : languages) {
                expected += rules.Take(localShot);
            }
            board.Render(shots);
            std::string data;
            for (const ReceivedCustomData& item : std::exchange(board.Log().customData, {})) {
                data += item.data;
            }
            EXPECT_EQ(data, expected);
            CRegionInfo info{};
            ASSERT_OK(logo->GetParameters(&info));
            // The region's own count is checked as well, since every later expectation is reckoned
            // from localShot.
            EXPECT_EQ(info.CurrShot, localShot);
        }
    }
}

TEST_F(CustomData, GoesWithTheShotsThatAreFlushed) {
    const Title logo(board, L"Logo", 1);
    for (int shot = 0; shot < 4; ++shot) {
        // The shots alternate between the languages, so each flush has to reach both queues.
        logo.Queue(kCaptions, shot % 2, shot, std::to_string(shot));
    }
    ASSERT_OK(logo->FlushShots(2));
    // The flush removes the data of shots 0 and 1 but does not move the region on: two frames come
    // out empty before that of shot 2.
    EXPECT_EQ(DataOfFrames(3), (PerFrame{"", "", "2"}));
    // Shot 3 is next, and its data goes with this flush.
    ASSERT_OK(logo->FlushAllShots());
    EXPECT_EQ(DataOfFrames(1), PerFrame{""});
}

TEST_F(CustomData, WaitsInAPausedRegionAndIsDroppedInOneThatIsUnnamedOrNotChosen) {
    const Title chosen(board, L"Cam#1", 1);
    const Title spare(board, L"Cam#2", 2);
    const Title unnamed(board, L"", 3);
    for (int shot = 0; shot < 3; ++shot) {
        chosen.Queue(kCaptions, 0, shot, "c" + std::to_string(shot));
        spare.Queue(kCaptions, 0, shot, "s" + std::to_string(shot));
        unnamed.Queue(kCaptions, 0, shot, "u");
    }
    // Only the chosen one of the two Cam regions gets through.
    EXPECT_EQ(DataOfFrames(1), PerFrame{"c0"});
    ASSERT_OK(chosen->SetActive(0, 0, 0));
    // The spare goes on with s1, not s0: its shots ran on and its data was dropped while the other
    // was chosen.
    EXPECT_EQ(DataOfFrames(1), PerFrame{"s1"});

    // The region stays active but is paused, so its count stands still.
    ASSERT_OK(spare->SetActive(1, 0, 0));
    EXPECT_EQ(DataOfFrames(2), (PerFrame{"", ""}));
    ASSERT_OK(spare->SetActive(1, 1, 0));
    // Shot 2 is still the next one after two paused frames.
    EXPECT_EQ(DataOfFrames(1), PerFrame{"s2"});
}

TEST_F(CustomData, AChangeOfSourceIsAnnouncedOnceAndDecidesWhoseCuesGetThrough) {
    const Title back(board, L"Back", 1);
    const Title front(board, L"Front", 2);
    for (int shot = 0; shot < 6; ++shot) {
        back.Queue(kCues, 0, shot, "back");
        front.Queue(kCues, 0, shot, "front");
    }
    // A reference to the live log, so it also shows what later frames add.
    std::vector<ReceivedCustomData>& announced = board.Log().customDataSources;
    // Without a claim there is no source, so the cues of both regions are dropped.
    EXPECT_EQ(DataOfFrames(1), PerFrame{""});
    EXPECT_TRUE(announced.empty());

    back.ClaimSource();
    EXPECT_EQ(DataOfFrames(2), (PerFrame{"back", "back"}));
    EXPECT_TRUE(announced.at(0).id == back.Id());
    // One announcement for each language of each type, and none for the second frame.
    EXPECT_EQ(Take(announced), (Texts{L"Captions/0 (41) at 2", L"Captions/1 (41) at 2", L"Cues/0 (42) at 2"}));

    front.ClaimSource();
    EXPECT_EQ(DataOfFrames(1), PerFrame{"front"});
    // The log was emptied above, so the three entries for Front are 0 to 2.
    EXPECT_TRUE(announced.at(2).id == front.Id());

    // The frontmost claim counts, even when it fails for being translucent.
    ASSERT_OK(board.As<IZelTitleServerNamedRegions>()->SetAlfa(Bstr(L"Front"), 254));
    // Back still claims to be the source, but it does not step in for Front.
    EXPECT_EQ(DataOfFrames(1), PerFrame{""});
    // Nothing was taken after Front's announcements, so the three for the loss of the source
    // follow them. Their id is all zero.
    ASSERT_EQ(announced.size(), 6U);
    EXPECT_TRUE(announced.back().id == CTitleFifoId{});
}

TEST_F(CustomData, VideoStaysTheSourceUnderATitleAtAnOddColumn) {
    board.SetProperty(ZelServerTargetProperty_AlignmentX, 1);
    const Client player(board);
    const Region video = player.AddRegion({0, 0, 64, 48}, 1);
    video.Show(Picture::Pattern(64, 48), {.type = TitleShotDataType_UYVY});
    board.Render();
    std::vector<ReceivedCustomData>& announced = board.Log().customDataSources;
    // The first frame announces the video. Taking the calls here leaves only a change for the
    // check below.
    ASSERT_FALSE(Take(announced).empty());

    // Column 17 splits a pair of the UYVY video. That must not cost the video its place as the
    // source, so no new announcement may come.
    const Region title = player.AddRegion({17, 8, 49, 24}, 2);
    title.Show(Picture::Pattern(32, 16));
    board.Render();
    EXPECT_EQ(Take(announced), Texts{});
}

TEST_F(CustomData, OfATypeWithItsOwnSinkGoesThereWhateverTheFrameCall) {
    const Title logo(board, L"Logo", 1);
    const auto replaced = MakeSink();
    const auto sink = MakeSink();
    ASSERT_OK(types->SetCustomDataHelper(Bstr(L"Cues"), replaced->GetControllingUnknown()));
    // The second call replaces the first sink, which must receive nothing from then on.
    ASSERT_OK(types->SetCustomDataHelper(Bstr(L"Cues"), sink->GetControllingUnknown()));
    logo.ClaimSource();
    for (int shot = 0; shot < 2; ++shot) {
        logo.Queue(kCaptions, 0, shot, "caption");
        logo.Queue(kCues, 0, shot, "cue");
    }
    // The board's own sink gets the caption only.
    EXPECT_EQ(NextFrame(), Texts{L"Captions/0 (41) at 1 from Logo: caption"});
    board.Prefer(Output::kRegionList);
    // In this output the caption does not reach the board's sink, yet the cue of the same frame is
    // found in the type's own sink below.
    EXPECT_EQ(NextFrame(), Texts{});

    EXPECT_EQ(Take(sink->Log().customData),
              (Texts{L"Cues/0 (42) at 1 from Logo: cue", L"Cues/0 (42) at 2 from Logo: cue"}));
    EXPECT_EQ(Take(sink->Log().customDataSources), Texts{L"Cues/0 (42) at 1"});
    EXPECT_TRUE(replaced->Log().customData.empty());
}

TEST_F(CustomData, AScannerSeesEveryRegionAndTheSinkOnlyWhatItMakesOfThem) {
    const Title logo(board, L"Logo", 1);
    const Title ticker(board, L"Ticker", 2);
    const auto scanner = Scan(L"Captions");
    logo.ClaimSource();
    logo.Queue(kCaptions, 0, 0, "one ");
    logo.Queue(kCaptions, 1, 0, "eins");
    ticker.Queue(kCaptions, 0, 0, "two");
    ticker.Queue(kCaptions, 1, 0, "");

    board.Render();
    // The source is announced for both languages before any data, and each language is fetched
    // only after all its items have been added.
    EXPECT_EQ(scanner->calls,
              (Texts{L"source 0", L"source 1", L"add 0 Logo", L"add 0 Ticker", L"add 1 Logo", L"get 0", L"get 1"}));
    EXPECT_TRUE(board.Log().customData.at(0).id == CJoiningScanner::kOwnId);
    EXPECT_EQ(Take(board.Log().customData),
              (Texts{L"Captions/0 (41) at 1 from all: one two", L"Captions/1 (41) at 1 from all: eins"}));
    // The source of the captions was told to the scanner, so the sink hears only of that of the
    // cues.
    EXPECT_EQ(Take(board.Log().customDataSources), Texts{L"Cues/0 (42) at 1"});

    board.Render();
    // The next frame has no items, and the sink is not called with an empty one.
    EXPECT_TRUE(board.Log().customData.empty());
}

TEST_F(CustomData, ScannedTypesComeFirstAndAreNotLimitedToTheSource) {
    const Title logo(board, L"Logo", 1);
    // The returned pointer is dropped at once, so the scanner lives on only by the reference that
    // the target holds.
    Scan(L"Cues");
    logo.Queue(kCaptions, 0, 0, "caption");
    logo.Queue(kCues, 0, 0, "cue");
    // The cue gets through although no region has claimed to be the source, and it comes before
    // the caption although its type is second in the table.
    EXPECT_EQ(NextFrame(), (Texts{L"Cues/0 (42) at 1 from all: cue", L"Captions/0 (41) at 1 from Logo: caption"}));
}

TEST_F(CustomData, SurvivesASinkThatTakesTheRegionsAway) {
    Title first(board, L"First", 1);
    Title second(board, L"Second", 2);
    first.Queue(kCaptions, 0, 0, "first");
    second.Queue(kCaptions, 0, 0, "second");
    // Releases both regions from inside the first call, while the board is still handing out data.
    // The item of the second region then no longer arrives.
    board.Settings().onCall = [&](Helper helper) {
        if (helper == Helper::kCustomData) {
            first.Release();
            second.Release();
        }
    };
    EXPECT_EQ(DataOfFrames(2), (PerFrame{"first", ""}));
    EXPECT_TRUE(Matches(board.Frame(), board.Blank()));
}

TEST_F(CustomData, TheTableIsReadByNameOnTheTargetAndByIndexOnARegion) {
    const Title logo(board, L"Logo", 1);
    const auto region = logo.As<IZelTitleServerRegionCustomData2>();
    LONG counts[4]{};
    EXPECT_OK(types->GetCustomDataTypesCount(&counts[0]));
    EXPECT_OK(region->GetCustomDataTypesCount(&counts[1]));
    EXPECT_OK(types->GetCustomDataLngsCount(Bstr(L"Cues"), &counts[2]));
    EXPECT_OK(region->GetCustomDataLngsCount(kCues, &counts[3]));
    // Two types by either road, and one language for the cues.
    EXPECT_TRUE(std::ranges::equal(counts, std::vector{2, 2, 1, 1}));
    zel::ZelComBSTR names[4];
    EXPECT_OK(types->GetCustomDataTypeName(kCues, names[0].Put()));
    EXPECT_OK(region->GetCustomDataTypeName(kCues, names[1].Put()));
    EXPECT_OK(types->GetCustomDataLngName(Bstr(L"Captions"), 1, names[2].Put()));
    EXPECT_OK(region->GetCustomDataLngName(kCaptions, 1, names[3].Put()));
    EXPECT_TRUE(std::ranges::equal(names, Texts{L"Cues", L"Cues", L"de", L"de"}, {}, &zel::ZelComBSTR::View));

    // Names are matched with regard to case.
    EXPECT_RESULT(types->GetCustomDataLngsCount(Bstr(L"cues"), &counts[0]), E_INVALIDARG);
    // The index is out of range as well, but the null pointer is what gets reported.
    EXPECT_RESULT(types->GetCustomDataTypeName(2, nullptr), E_POINTER);
    // One step outside the table on each side: type -1, type 2, a second language for the cues,
    // which have one, and language -1.
    for (const auto& [type, language] : {std::pair(-1, 0), std::pair(2, 0), std::pair(1, 1), std::pair(0, -1)}) {
        EXPECT_RESULT(region->GetCustomDataLngName(type, language, names[0].Put()), E_INVALIDARG);
        EXPECT_RESULT(logo.Offer(type, language, 0, "x"), E_INVALIDARG);
    }
    // A null pointer is refused for a buffer that claims a byte, whereas a null BSTR below counts
    // as a string without characters.
    EXPECT_RESULT(region->AddCustomDataBuff(0, 0, 0, nullptr, 1), E_POINTER);
    EXPECT_OK(region->AddCustomDataBSTR(0, 0, 0, nullptr));
}

TEST_F(CustomData, TheTableGrowsOnlyWhileNoRegionExists) {
    // A type may not be added twice, while adding a language again, two lines down, succeeds.
    EXPECT_RESULT(types->AddCustomDataType(Bstr(L"Cues"), 0, 0), E_INVALIDARG);
    EXPECT_RESULT(types->AddCustomDataLng(Bstr(L"Scores"), Bstr(L"en")), E_INVALIDARG);
    EXPECT_OK(types->AddCustomDataLng(Bstr(L"Cues"), Bstr(L"all")));
    EXPECT_OK(types->AddCustomDataType(nullptr, 0, 0));
    EXPECT_RESULT(types->AddCustomDataType(zel::ZelComBSTR(L"").Get(), 0, 0), E_INVALIDARG);

    const Title logo(board, L"Logo", 1);
    // A region now exists, so even a new name is refused, and with a different error from that for
    // a bad name.
    EXPECT_RESULT(types->AddCustomDataType(Bstr(L"Scores"), 0, 0), E_ACCESSDENIED);
    EXPECT_RESULT(types->AddCustomDataLng(Bstr(L"Cues"), Bstr(L"en")), E_ACCESSDENIED);
}

TEST_F(CustomData, ScannersAreHandedOutAndOnlyFittingObjectsAreTaken) {
    const auto scanner = Scan(L"Cues");
    IUnknown* sink = board.RenderHelper();
    // The sink is a valid object but no scanner. The scanner is refused as a sink in the same way
    // below.
    EXPECT_RESULT(types->SetCustomDataScaner(Bstr(L"Cues"), sink), E_INVALIDARG);
    EXPECT_RESULT(types->SetCustomDataScaner(Bstr(L"Cues"), nullptr), E_INVALIDARG);
    EXPECT_RESULT(types->SetCustomDataHelper(Bstr(L"Cues"), scanner->GetControllingUnknown()), E_INVALIDARG);
    EXPECT_RESULT(types->SetCustomDataHelper(Bstr(L"Scores"), sink), E_INVALIDARG);

    const auto scanners = board.As<IZelTitleServerCustomDataTargetScaners>();
    zel::ZelComPtr<IUnknown> found;
    EXPECT_OK(scanners->GetCustomDataScaner(kCues, found.Put()));
    // COM gives an object one IUnknown for its identity, so comparing the pointers tells whether
    // it is the same scanner.
    EXPECT_EQ(found.Get(), scanner->GetControllingUnknown());
    EXPECT_OK(scanners->GetCustomDataScanerByName(Bstr(L"Captions"), found.Put()));
    // A type without a scanner is no error: the call succeeds and hands out null.
    EXPECT_FALSE(found);
    EXPECT_RESULT(scanners->GetCustomDataScanerByName(Bstr(L"Scores"), found.Put()), E_INVALIDARG);
    EXPECT_RESULT(scanners->GetCustomDataScaner(2, found.Put()), E_INVALIDARG);
    EXPECT_RESULT(scanners->GetCustomDataScaner(kCues, nullptr), E_POINTER);
}

}  // namespace
}  // namespace zeltest
