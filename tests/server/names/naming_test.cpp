/*
 * Checks how region names turn into keys with records, which names the target refuses, and what
 * deleting a name forgets. Regions from the scene's client take names, and the requests by name
 * then act on the key, which is the text up to and including the first mark. The tests read the
 * outcome back through the name list, the count, the options, or the version, which is 0 for a key
 * without a record. One test compares the target with a small model over a long run of random
 * steps.
 */
#include <random>
#include <set>

#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

constexpr Rect kPlace{0, 0, 8, 8};

HRESULT Rename(const Region& region, const wchar_t* name) {
    return region.As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(name));
}

std::wstring NameOf(const Region& region) {
    BSTR name = nullptr;
    Require(region.As<IZelTitleRegionName>()->GetTitleRegionName(&name), "GetTitleRegionName");
    return Taken(name);
}

using Naming = NameScene;

TEST_F(Naming, GroupsRegionsByTheTextUpToTheFirstMark) {
    std::vector<Region> regions;
    // The first two names share the key "Cam#", so seven names give six entries. Case matters,
    // "A#B#C" is cut at its first mark, and "RAux" without a space after it is an ordinary name.
    for (const wchar_t* name : {L"Cam#1", L"Cam#2", L"Cam", L"cam", L"A#B#C", L"#", L"RAux"}) {
        regions.push_back(client.CreateRegion());
        regions.back().Name(name);
        EXPECT_EQ(NameOf(regions.back()), name);
    }
    EXPECT_EQ(NameList(), (Texts{L"Cam#", L"Cam", L"cam", L"A#", L"#", L"RAux"}));

    // "Cam#" stays because the second region still holds it. "Cam" goes when its only region moves
    // to "A#", and "cam" goes with the region that held it.
    regions[0].Name(L"");
    regions[2].Name(L"A#");
    regions[3].Release();
    EXPECT_EQ(NameList(), (Texts{L"Cam#", L"A#", L"#", L"RAux"}));
}

TEST_F(Naming, KeepsEveryCharacterOfANameButGoesByItsTextBeforeAnyZero) {
    const Region region = client.CreateRegion();
    BSTR unnamed = nullptr;
    ASSERT_OK(region.As<IZelTitleRegionName>()->GetTitleRegionName(&unnamed));
    // A region that was never named hands out an empty string, while one that was given a null
    // name hands out null, as the end of this test shows.
    EXPECT_NE(unnamed, nullptr);
    EXPECT_EQ(Taken(unnamed), L"");

    // The length of 10 counts five characters before the zero, the zero itself and four after it.
    // Without it the string would end at the zero.
    const std::wstring whole(L"Cam#1\0tail", 10);
    zel::ZelComBSTR withZero;
    *withZero.Put() = zel::SysAllocStringLenDyn(whole.data(), static_cast<UINT>(whole.size()));
    ASSERT_OK(region.As<IZelTitleRegionName>()->SetTitleRegionName(withZero.Get()));
    EXPECT_EQ(NameOf(region), whole);
    EXPECT_EQ(NameList(), Texts{L"Cam#"});
    // The same text is the same name, so nothing changes.
    region.Name(L"Cam#1");
    EXPECT_EQ(NameOf(region), whole);

    ASSERT_OK(region.As<IZelTitleRegionName>()->SetTitleRegionName(nullptr));
    // The variable starts out as something other than null, so the null checked below has to come
    // from the call.
    BSTR none = unnamed;
    ASSERT_OK(region.As<IZelTitleRegionName>()->GetTitleRegionName(&none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(NameList(), Texts{});
}

TEST_F(Naming, ARegionWithTheSameNameAgainKeepsItsPlaceAndItsOwnValues) {
    // The value stored by name is 10 and the region then sets 99 for itself. If taking the same
    // name again counted as joining, the 10 would come back.
    ASSERT_OK(names->SetAlfa(Bstr(L"Cam"), 10));
    const Region region = AddNamed(L"Cam", kPlace, 1);
    region.SetAlpha(99);
    region.Name(L"Cam");
    EXPECT_EQ(region.Placement().alfa, 99);
}

TEST_F(Naming, ARefusedNameLeavesTheRegionUnnamedUnlessTheBoardHasIt) {
    const Region back = client.CreateBackground(L"Back", 1);
    const Region input = client.CreateBackground(L"Input", 2, ZelBackgroundRegion_BoardPicture);
    // The three refusals differ in what they leave. A name that cannot have a record and one that
    // a background region holds both cost the region its old name, while the name of the board's
    // own picture leaves the old one in place.
    const struct {
        const wchar_t* name;
        HRESULT answer;
        const wchar_t* left;
    } cases[] = {{L"RAux Cam", E_OUTOFMEMORY, L""}, {L"Back", E_ACCESSDENIED, L""}, {L"Input", E_ACCESSDENIED, L"Old"}};
    const BareRegion region(board, kPlace, 3);
    const auto naming = region.As<IZelTitleServerRegionName>();
    for (const auto& [name, answer, left] : cases) {
        SCOPED_TRACE(testing::PrintToString(name));
        // Each case starts from a name the region really has, because the case before may have
        // left it without one.
        ASSERT_OK(naming->SetTitleRegionName(Bstr(L"Old")));
        EXPECT_RESULT(naming->SetTitleRegionName(Bstr(name)), answer);
        BSTR now = nullptr;
        EXPECT_OK(naming->GetTitleRegionName(&now));
        EXPECT_EQ(Taken(now), left);
    }
    EXPECT_RESULT(naming->GetTitleRegionName(nullptr), E_POINTER);

    // A named background region cannot go straight to another name. It has to give up the one it
    // has first, and then the new name is accepted.
    EXPECT_RESULT(Rename(back, L"Other"), E_ACCESSDENIED);
    EXPECT_EQ(NameOf(back), L"Back");
    EXPECT_OK(Rename(back, L""));
    EXPECT_OK(Rename(back, L"Other"));
}

TEST_F(Naming, TheCountAndTheListFollowDifferentRulesForSecondarySound) {
    const Region regions[] = {
        AddNamed(L"Title", kPlace, 1),
        client.CreateBackground(L"Back", 2),
        client.CreateBackground(L"{Private}", 3),
        client.CreateBackground(L"Silent", 4, ZelBackgroundRegion_NoSound),
        client.CreateBackground(L"Input", 5, ZelBackgroundRegion_BoardPicture),
        client.CreateBackground(L"Unlisted", 6, ZelBackgroundRegion_Unlisted | ZelBackgroundRegion_NoVideo),
    };
    // This gives a name a value but no region, and the lists below do not show it.
    ASSERT_OK(names->SetAlfa(Bstr(L"Unused"), 0));
    // A name learns its options from its source, in a frame.
    EXPECT_EQ(NameCount(), 5);
    // The count is taken before this loop and again after the frame, because the options that
    // decide it are known only once the regions have been sources.
    for (const Region& region : regions) {
        region.Activate();
    }
    board.Render();

    // Only "Back" brings its secondary name into the list. The count also includes secondary names
    // that the list leaves out, so it stays three ahead: 9 against 6 here, and 11 against 8 in the
    // extended form.
    Texts listed{L"Title", L"Back", L"RAux Back", L"{Private}", L"Silent", L"Input"};
    EXPECT_EQ(NameList(), listed);
    EXPECT_EQ(NameCount(), 9);
    listed.insert(listed.end(), {L"Unlisted", L"RAux Unlisted"});
    EXPECT_EQ(NameList(16, true), listed);
    EXPECT_EQ(NameCount(true), 11);
    // Too little room is no failure: the list is cut after the first names.
    EXPECT_EQ(NameList(2), (Texts{L"Title", L"Back"}));

    const std::pair<const wchar_t*, ULONG> options[] = {{L"Title", 0x13C}, {L"RAux Title", 0x128}, {L"Back", 0xBC},
                                                        {L"Silent", 0x94}, {L"Input", 0x2BC},      {L"Unlisted", 0xA8}};
    for (const auto& [name, expected] : options) {
        EXPECT_EQ(OptionsOf(name), expected) << name;
    }
}

TEST_F(Naming, DeletingForgetsTheMatchingNamesThatNothingUses) {
    // A text that need not be exact matches every name that begins with it, so "Na" takes "Name#"
    // and "Nab" but not "XName", and the empty text matches all. "Nap" matches too and stays,
    // because a region uses it. An exact text is not cut at its mark, so "Name#1" does not find
    // the key "Name#".
    const Texts all{L"Name#", L"Nab", L"XName", L"Nap"};
    const Region user = AddNamed(L"Nap", kPlace, 1);
    const struct {
        const wchar_t* text;
        signed char exact;
        Texts left;
    } cases[] = {{L"Na", 0, {L"XName", L"Nap"}},
                 {L"", 0, {L"Nap"}},
                 {L"Na", 1, all},
                 {L"Name#1", 1, all},
                 {L"Name#", 1, {L"Nab", L"XName", L"Nap"}}};
    for (const auto& [text, exact, left] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        // Every round writes all four values again, which also brings back the names that the
        // round before deleted.
        for (const std::wstring& name : all) {
            ASSERT_OK(names2->SetSecondaryVolume(Bstr(name), 3));
        }
        ASSERT_OK(names->DeleteNamedContext(Bstr(text), exact));
        Texts remembered = all;
        // A name without a record answers with the default of 1, so reading 1 instead of the 3
        // just written means that the name was forgotten.
        std::erase_if(remembered, [&](const std::wstring& name) {
            double volume = 0;
            return names2->GetSecondaryVolume(Bstr(name), &volume) == S_OK && volume == 1;
        });
        EXPECT_EQ(remembered, left);
    }
}

// However the names came and went, a deletion forgets every name that it matches and that nothing uses, and no other. A
// model of the names that have records decides beside the target.
TEST_F(Naming, DeletingForgetsWhatItMatchesHoweverTheNamesCameAndWent) {
    constexpr int kSteps = 400;
    // Keys that begin alike, names that hold more than their keys, and a key that is only the mark.
    const Texts given{L"A",    L"Ab",   L"Abc", L"Abd",     L"B", L"Ba", L"Ab#1",
                      L"Ab#2", L"Abc#", L"Ca",  L"C\u00e9", L"a", L"#"};
    const Texts texts{L"", L"A", L"Ab", L"Ab#", L"Ab#1", L"Abc", L"Abcd", L"B", L"C", L"Z", L"a", L"#"};
    // The model's own rule for keys: "Ab#1" and "Ab#2" both become "Ab#", which is a different key
    // from "Ab".
    const auto keyOf = [](const std::wstring& name) {
        const size_t mark = name.find(L'#');
        return mark == std::wstring::npos ? name : name.substr(0, mark + 1);
    };
    Texts keys;
    for (const std::wstring& name : given) {
        keys.push_back(keyOf(name));
    }
    const Region user = client.CreateRegion();
    std::wstring used;
    std::set<std::wstring> kept;
    // The fixed seed makes a failing step come back in the next run. The raw numbers are reduced
    // by hand because the standard fixes the output of this generator but not that of the
    // library's distributions.
    std::mt19937 dice(11);
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        const std::wstring& name = given[dice() % given.size()];
        const std::wstring& text = texts[dice() % texts.size()];
        switch (dice() % 3) {
        // Setting a value is enough to create a record, with no region involved.
        case 0:
            ASSERT_OK(names2->SetSecondaryVolume(Bstr(name), 2));
            kept.insert(keyOf(name));
            break;
        case 1:
            // In one of four cases the region gives up its name. The old key stays in the model
            // all the same, because only a deletion forgets a record.
            used = dice() % 4 == 0 ? L"" : keyOf(name);
            user.Name(used.empty() ? L"" : name);
            if (!used.empty()) {
                kept.insert(used);
            }
            break;
        default: {
            const bool exact = dice() % 2 == 0;
            ASSERT_OK(names->DeleteNamedContext(Bstr(text), exact ? 1 : 0));
            // With the text "Ab", an inexact deletion drops "Ab", "Abc", "Abd", "Ab#" and "Abc#",
            // and an exact one drops "Ab" alone. The key in use survives both.
            std::erase_if(kept, [&](const std::wstring& key) {
                return key != used && (exact ? key == text : key.starts_with(text));
            });
        }
        }
        // All keys are compared after every step, so a deletion that takes one name too many, or
        // misses one, shows at the step that caused it.
        for (const std::wstring& key : keys) {
            ASSERT_EQ(VersionOf(key) != 0, kept.contains(key)) << testing::PrintToString(key);
        }
    }
}

TEST_F(Naming, ANameThatCannotHaveARecordAnswersOutOfMemory) {
    double volume = 0;
    CNamedRegionStats stats{};
    // For these requests a secondary name is as unusable as an empty one, since they concern the
    // picture or the name as a whole.
    for (const wchar_t* text : {L"", L"RAux Cam"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Bstr name(text);
        EXPECT_RESULT(names->SetAlfa(name, 10), E_OUTOFMEMORY);
        EXPECT_RESULT(names->AnimateRegionAlfa(name, 10, 0, 1), E_OUTOFMEMORY);
        EXPECT_RESULT(names->SetLayout(name, 0, 0, 8, 8, 1), E_OUTOFMEMORY);
        EXPECT_RESULT(names->KeepPictureAlive(name, 1, 0), E_OUTOFMEMORY);
        EXPECT_RESULT(names2->SetSecondaryVolume(name, 1), E_OUTOFMEMORY);
        EXPECT_RESULT(names2->GetSecondaryVolume(name, &volume), E_OUTOFMEMORY);
    }
    // The requests about sound take one prefix off.
    for (const wchar_t* text : {L"", L"RAux ", L"RAux RAux Cam"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const Bstr name(text);
        EXPECT_RESULT(names->SetMute(name, 1), E_OUTOFMEMORY);
        EXPECT_RESULT(names->SetVolume(name, 1), E_OUTOFMEMORY);
        EXPECT_RESULT(names->AnimateRegionVolume(name, 1, 0, 1), E_OUTOFMEMORY);
        // Requests that need an existing record say that the name was not found, instead of
        // reporting a lack of memory.
        EXPECT_RESULT(names->GetRegionStats(name, &stats), zel::kNotFound);
        EXPECT_RESULT(inputs->SetRegionSoundInput(name, 800, 0), zel::kNotFound);
    }
    // None of the refused requests may have left a record under the plain name.
    EXPECT_EQ(VersionOf(L"Cam"), 0);
}

TEST_F(Naming, RequestsCheckTheirOutputs) {
    const Bstr name(L"Cam");
    BSTR text = nullptr;
    LONG count = 0;
    ULONG options = 0;
    ULONGLONG delay = 0;
    CZelTitleRegionSignalQuality quality{};
    EXPECT_RESULT(names2->GetSignalState(name, &text, &quality, &delay), zel::kNotFound);
    // The name has no record, so this answer instead of "not found" shows that the outputs are
    // checked before the name is looked up.
    EXPECT_RESULT(names2->GetSignalState(name, &text, nullptr, &delay), E_POINTER);
    EXPECT_RESULT(names2->GetSecondaryVolume(name, nullptr), E_POINTER);
    EXPECT_RESULT(names->GetRegionStats(name, nullptr), E_POINTER);
    EXPECT_RESULT(names->GetNamedRegionCount(nullptr), E_POINTER);
    // No room at all is a bad argument, even with both outputs missing. With room for one name,
    // the missing array is what gets reported.
    EXPECT_RESULT(names->GetNamedRegionsList(0, nullptr, nullptr), E_INVALIDARG);
    EXPECT_RESULT(names->GetNamedRegionsList(1, nullptr, &count), E_POINTER);
    EXPECT_RESULT(inputs->GetNamedRegionsListExt(1, &text, nullptr), E_POINTER);
    EXPECT_RESULT(inputs->GetRegionStatsExt(name, &options, nullptr), E_POINTER);
    // A request refused for its outputs must not create the record on its way.
    EXPECT_EQ(VersionOf(L"Cam"), 0);
}

}  // namespace
}  // namespace zeltest
