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

}  // namespace
}  // namespace zeltest
