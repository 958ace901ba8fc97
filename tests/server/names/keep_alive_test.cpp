#include <fmt/xchar.h>

#include <array>
#include <functional>

#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

class KeepAlive : public NameScene {
protected:
    KeepAlive() { board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1); }

    // Each title has its own square of the frame, by its depth.
    Region AddTitle(const wchar_t* name, LONG z) const { return AddNamed(name, {8 * z, 0, 8 * z + 8, 8}, z); }
    bool IsOnAir(LONG z) const { return board.Frame().At(8 * z, 0) == kWhite; }

    bool Outlives(Region title) {
        const LONG z = title.Placement().z;
        title.Release();
        Require(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners(), "ReleaseLostOwners");
        board.Render();
        return IsOnAir(z);
    }

    // For a title whose keep-alive passes to another name three shots from now.
    void ExpectHeldUntilTheThirdShot(Region title) {
        const LONG z = title.Placement().z;
        board.Render();
        EXPECT_TRUE(Outlives(std::move(title)));
        board.Render();
        EXPECT_TRUE(IsOnAir(z));
        board.Render();
        EXPECT_FALSE(IsOnAir(z));
    }
};

TEST_F(KeepAlive, HoldsAReleasedRegionUntilItIsSwitchedOff) {
    Region title = AddTitle(L"Cam", 1);
    ASSERT_OK(title->KeepPictureAlive(1, 0));
    board.Render();
    // A held region cannot be taken from its name.
    title.Name(L"Other");
    EXPECT_EQ(NameList(), Texts{L"Cam"});
    EXPECT_TRUE(Outlives(std::move(title)));

    ASSERT_OK(names->KeepPictureAlive(Bstr(L"Cam"), 0, 0));
    board.Render();
    EXPECT_FALSE(IsOnAir(1));
    EXPECT_EQ(board.RegionCount(), 0);
}

// Both begin among the shots that a frame passes over, the later for the name made first, which so keeps it.
TEST_F(KeepAlive, BeginsAtItsOwnShotInAFrameThatCatchesUp) {
    Region first = AddTitle(L"First", 1);
    Region second = AddTitle(L"Second", 2);
    board.Render();
    ASSERT_OK(names->KeepPictureAlive(Bstr(L"First"), 1, -8));
    ASSERT_OK(names->KeepPictureAlive(Bstr(L"Second"), 1, -3));
    board.Render(25);
    EXPECT_FALSE(Outlives(std::move(second)));
    EXPECT_TRUE(Outlives(std::move(first)));
}

// The shots before the first frame pass without a visit, so the first one finds all that fell due meanwhile, and the
// newest has it, whichever began last.
TEST_F(KeepAlive, ThatFellDueBeforeTheFirstFrameGoesToTheNewestName) {
    Region older = AddTitle(L"Older", 1);
    Region newer = AddTitle(L"Newer", 2);
    ASSERT_OK(names->KeepPictureAlive(Bstr(L"Older"), 1, 5));
    ASSERT_OK(names->KeepPictureAlive(Bstr(L"Newer"), 1, 3));
    board.Render(10);
    EXPECT_TRUE(Outlives(std::move(newer)));
    EXPECT_FALSE(Outlives(std::move(older)));
}

TEST_F(KeepAlive, NeedsTheBoardsConsentAndAName) {
    EXPECT_RESULT(client.CreateRegion()->KeepPictureAlive(1, 0), E_ACCESSDENIED);

    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 0);
    Region title = AddTitle(L"Cam", 1);
    ASSERT_OK(title->KeepPictureAlive(1, 0));
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    board.Render();
    EXPECT_FALSE(Outlives(std::move(title)));
}

TEST_F(KeepAlive, BelongsToOneNameAtATimeAndPassesOnAtTheShotAskedFor) {
    board.RenderFrames(10);
    LONG now = 10;
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative);
        Region first = AddTitle(L"First", 1);
        const Region second = AddTitle(L"Second", 2);
        ASSERT_OK(first->KeepPictureAlive(1, 0));
        ASSERT_OK(second->KeepPictureAlive(1, relative ? -3 : now + 3));
        ExpectHeldUntilTheThirdShot(std::move(first));

        ASSERT_OK(second->KeepPictureAlive(0, 0));
        board.Render();
        now += 5;
    }
}

// Of two names that begin at the same shot, the later one keeps it, whether or not they have regions.
TEST_F(KeepAlive, PassesToANameWithoutRegionsAtItsShotUnlessTheNameIsDeleted) {
    Region first = AddTitle(L"First", 1);
    ASSERT_OK(first->KeepPictureAlive(1, 0));
    for (const wchar_t* name : {L"Later", L"Latest", L"Deleted"}) {
        ASSERT_OK(names->KeepPictureAlive(Bstr(name), 1, -3));
    }
    ASSERT_OK(names->DeleteNamedContext(Bstr(L"Deleted"), 1));
    ExpectHeldUntilTheThirdShot(std::move(first));

    Region later = AddTitle(L"Later", 2);
    Region latest = AddTitle(L"Latest", 3);
    Region deleted = AddTitle(L"Deleted", 4);
    board.Render();
    EXPECT_FALSE(Outlives(std::move(deleted)));
    EXPECT_FALSE(Outlives(std::move(later)));
    EXPECT_TRUE(Outlives(std::move(latest)));
}

TEST_F(KeepAlive, ThatIsTiedToHoldersLastsUntilTheLastOfThemHasGone) {
    const auto one = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    const auto other = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    EXPECT_RESULT(names->KeepPictureAlive3(Bstr(L"Cam"), nullptr), E_POINTER);
    EXPECT_RESULT(names->KeepPictureAlive3(Bstr(L""), one.Get()), E_OUTOFMEMORY);
    ASSERT_OK(names->KeepPictureAlive3(Bstr(L"Cam"), one.Get()));
    ASSERT_OK(names->KeepPictureAlive3(Bstr(L"Cam"), other.Get()));
    Region title = AddTitle(L"Cam", 1);
    board.Render();
    ASSERT_OK(one->Close());
    EXPECT_TRUE(Outlives(std::move(title)));

    ASSERT_OK(other->Close());
    ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    board.Render();
    EXPECT_FALSE(IsOnAir(1));
    EXPECT_EQ(board.RegionCount(), 0);
}

// One side of a comparison. Its names are made in the same order on both sides, and each title has its own square.
class Side : public NameBoard {
public:
    // More than a few shots let go of.
    static constexpr int kNames = 300;
    static constexpr int kTitles = 5;

    static std::wstring NameOf(int index) { return L"Idle" + std::to_wstring(index); }

    // A name that holds a region is visited at every shot, though the region is never on air.
    explicit Side(bool visited) {
        constexpr LONGLONG kQueueBytes = 4096;
        board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
        for (int index = 0; index < kNames; ++index) {
            if (visited) {
                never.push_back(client.CreateRegion(kQueueBytes));
                never.back().Name(NameOf(index));
            } else {
                StatsOf(NameOf(index));
            }
        }
    }

    void KeepAlive(const std::wstring& name, signed char keep, LONG atShot) const {
        Require(names->KeepPictureAlive(Bstr(name), keep, atShot), "KeepPictureAlive");
    }
    void PutOnAir(int title, const std::wstring& name) {
        titles[title] = AddNamed(name, {8 * title, 0, 8 * title + 8, 8}, title + 1);
    }
    // Its client has gone.
    void Release(int title) {
        titles[title].Release();
        Require(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners(), "ReleaseLostOwners");
    }
    std::array<bool, kTitles> OnAir() const {
        std::array<bool, kTitles> onAir{};
        for (int title = 0; title < kTitles; ++title) {
            onAir[title] = board.Frame().At(8 * title, 0) == kWhite;
        }
        return onAir;
    }
    Texts ObserveNames() const {
        Texts seen;
        for (int index = 0; index < kNames; ++index) {
            seen.push_back(Describe(StatsOf(NameOf(index))));
            const SignalState signal = SignalOf(NameOf(index));
            seen.push_back(
                fmt::format(L"{} at quality {}, {} behind", signal.source, int{signal.quality}, signal.delay));
        }
        return seen;
    }

    std::vector<Region> never;
    std::array<Region, kTitles> titles;
};

// However many names begin keeping alive at one shot, the newest of them has it from then on, as if every shot had
// visited them in order. On one side every shot visits those names; on the other, no shot does. Both must show the same
// frames and the same names, shot by shot, and let the same titles outlive their clients.
TEST(ManyKeepAlives, PassOnAtTheirShotsAsIfEveryShotVisitedTheirNames) {
    using Names = std::vector<int>;
    const auto range = [](int first, int end) {
        Names indices;
        for (int index = first; index < end; ++index) {
            indices.push_back(index);
        }
        return indices;
    };
    // Begun at one shot, the newest is 294; at the next, 289, which is older.
    const Names atThree = [&] {
        Names indices = range(0, 250);
        const Names more = range(290, 300);
        indices.insert(indices.end(), more.begin(), more.end());
        return indices;
    }();
    const struct {
        const char* moment;
        std::function<void(Side&)> before;
        LONG shots;
        std::array<bool, Side::kTitles> onAir;
    } steps[] = {
        {"a title keeps alive",
         [](Side& side) {
             side.PutOnAir(0, L"First");
             side.KeepAlive(L"First", 1, 0);
         },
         1,
         {true, false, false, false, false}},
        {"its client has gone, and many names are to begin keeping alive",
         [&](Side& side) {
             side.Release(0);
             for (const int index : atThree) {
                 side.KeepAlive(Side::NameOf(index), 1, -3);
             }
             for (const int index : range(295, 300)) {
                 side.KeepAlive(Side::NameOf(index), 0, 0);
             }
             for (const int index : range(250, 290)) {
                 side.KeepAlive(Side::NameOf(index), 1, -4);
             }
         },
         1,
         {true, false, false, false, false}},
        {"two shots before", [](Side&) {}, 1, {true, false, false, false, false}},
        {"a shot before", [](Side&) {}, 1, {true, false, false, false, false}},
        {"the first of them begin", [](Side&) {}, 1, {false, false, false, false, false}},
        {"the others begin",
         [](Side& side) {
             side.KeepAlive(Side::NameOf(5), 1, -2);
             side.PutOnAir(1, Side::NameOf(294));
             side.PutOnAir(2, Side::NameOf(289));
         },
         1,
         {false, true, true, false, false}},
        // One of the first comes on air, whose keep-alive has begun and passed on.
        {"their clients have gone",
         [](Side& side) {
             side.Release(1);
             side.Release(2);
             side.PutOnAir(4, Side::NameOf(200));
         },
         1,
         {false, false, true, false, true}},
        {"one that was asked again begins",
         [](Side& side) { side.Release(4); },
         1,
         {false, false, false, false, false}},
        {"a frame passes over the shot at which another begins",
         [](Side& side) {
             side.KeepAlive(Side::NameOf(7), 1, -1);
             side.PutOnAir(3, Side::NameOf(7));
         },
         12,
         {false, false, false, true, false}},
        {"its client has gone", [](Side& side) { side.Release(3); }, 1, {false, false, false, true, false}},
        {"it stops", [](Side& side) { side.KeepAlive(Side::NameOf(7), 0, 0); }, 1, {false, false, false, false, false}},
    };
    Side unvisited(false);
    Side visited(true);
    for (const auto& [moment, before, shots, onAir] : steps) {
        SCOPED_TRACE(moment);
        for (Side* side : {&unvisited, &visited}) {
            before(*side);
            side->board.Render(shots);
        }
        EXPECT_EQ(unvisited.OnAir(), onAir);
        EXPECT_TRUE(Matches(unvisited.board.Frame(), visited.board.Frame()));
        EXPECT_EQ(unvisited.ObserveNames(), visited.ObserveNames());
    }
}

}  // namespace
}  // namespace zeltest
