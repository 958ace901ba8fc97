#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "tests/support/scene.h"

namespace zeltest {
namespace {

TEST(RegionList, HoldsTheActiveRegionsInOrderOfCreation) {
    Board board;
    const Client client(board);
    Region first = client.AddRegion({0, 0, 8, 8}, 5);
    const Region inactive = client.CreateRegion();
    const Region boardFed = client.CreateBackground(L"input", -1, ZelBackgroundRegion_BoardPicture);
    const Region second = client.AddRegion({8, 8, 24, 16}, 1);
    const auto surface = board.As<IZelTitleServerSurface>();
    const auto depths = [&](LONG most) {
        CRegionInfo list[4]{};
        LONG count = -1;
        EXPECT_OK(surface->GetActiveRegionsList(most, list, &count));
        EXPECT_EQ(list[count].z, 0);
        std::vector<LONG> found;
        for (const CRegionInfo& info : std::span(list, count)) {
            found.push_back(info.z);
        }
        return found;
    };

    LONG count = 0;
    EXPECT_OK(surface->GetActiveRegionCount(&count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(depths(3), (std::vector<LONG>{5, 1}));
    EXPECT_EQ(depths(1), std::vector<LONG>{5});
    EXPECT_EQ(depths(-1), std::vector<LONG>{});
    first.Release();
    EXPECT_EQ(depths(3), std::vector<LONG>{1});

    EXPECT_RESULT(surface->GetActiveRegionCount(nullptr), E_POINTER);
    EXPECT_RESULT(surface->GetActiveRegionsList(0, nullptr, nullptr), E_INVALIDARG);
    EXPECT_RESULT(surface->GetActiveRegionsList(1, nullptr, &count), E_POINTER);
}

TEST(RegionList, RefusesAQueueThatIsMissingOrTakenAndLeavesItsRegionOnAir) {
    Board board;
    const BareRegion live(board, {0, 0, 8, 8}, 1);
    live.Show(Picture::Solid(8, 8, kRed), 0);
    const BareRegion other(board);
    const auto surface = board.As<IZelTitleServerSurface>();
    CTitleFifoId taken = live.Id();
    CTitleFifoId unused = other.Id();
    CTitleFifoId unknown{1, 2};
    zel::ZelComPtr<IUnknown> region;

    EXPECT_RESULT(surface->CreateTitleRectRegion(nullptr, &unused, region.Put()), E_POINTER);
    EXPECT_RESULT(surface->CreateTitleRectRegion(other.Holder(), nullptr, region.Put()), E_POINTER);
    EXPECT_RESULT(surface->CreateTitleRectRegion(other.Holder(), &unused, nullptr), E_POINTER);
    EXPECT_RESULT(surface->CreateTitleRectRegion(other.Holder(), &taken, region.Put()), E_INVALIDARG);
    EXPECT_TRUE(FAILED(surface->CreateTitleRectRegion(other.Holder(), &unknown, region.Put())));
    ASSERT_OK(other.Holder()->Close());
    EXPECT_TRUE(FAILED(surface->CreateTitleRectRegion(other.Holder(), &unused, region.Put())));

    EXPECT_FALSE(region);
    EXPECT_EQ(board.RegionCount(), 1);
    EXPECT_EQ(board.Render().At(0, 0), kRed);
}

TEST(RegionList, LosesARegionWithItsLastReference) {
    Board board;
    BareRegion front(board, {0, 0, 8, 8}, 2);
    const BareRegion back(board, {0, 0, 8, 8}, 1);
    front.Show(Picture::Solid(8, 8, kRed), 0);
    back.Show(Picture::Solid(8, 8, kBlue), 0);
    EXPECT_EQ(board.Render().At(0, 0), kRed);

    front.Release();
    EXPECT_EQ(board.RegionCount(), 1);
    EXPECT_EQ(board.Render(0).At(0, 0), kBlue);
}

// Regions leave from anywhere in the list while others come: one by one as their last references go, or several at
// once as a clean-up finds their holders closed. What is left is in order of creation, as a list that closes up at
// each departure keeps it, whichever of its steps the scene takes.
TEST(RegionList, KeepsTheOthersInOrderOfCreationWhateverLeaves) {
    constexpr size_t kMostRegions = 40;
    std::mt19937 random(7);
    const auto below = [&](size_t limit) { return std::uniform_int_distribution<size_t>(0, limit - 1)(random); };
    Board board;
    const auto surface = board.As<IZelTitleServerSurface>();
    // In order of creation, by depth, which no two regions share.
    std::vector<std::pair<LONG, std::unique_ptr<BareRegion>>> expected;
    const auto depthsListed = [&] {
        std::array<CRegionInfo, kMostRegions> list{};
        LONG count = 0;
        EXPECT_OK(surface->GetActiveRegionsList(static_cast<LONG>(list.size()), list.data(), &count));
        std::vector<LONG> depths;
        for (const CRegionInfo& info : std::span(list.data(), count)) {
            depths.push_back(info.z);
        }
        return depths;
    };

    LONG depth = 0;
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        SCOPED_TRACE(step);
        const size_t choice = below(10);
        if ((choice < 5 || expected.empty()) && expected.size() < kMostRegions) {
            ++depth;
            expected.emplace_back(depth, std::make_unique<BareRegion>(board, Rect{0, 0, 8, 8}, depth));
        } else if (choice < 8 && !expected.empty()) {
            expected.erase(expected.begin() + static_cast<ptrdiff_t>(below(expected.size())));
        } else if (choice < 9) {
            for (size_t closed = below(std::max<size_t>(expected.size() / 2, 1)); closed > 0; --closed) {
                const auto leaving = expected.begin() + static_cast<ptrdiff_t>(below(expected.size()));
                ASSERT_OK(leaving->second->Holder()->Close());
                expected.erase(leaving);
            }
            ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
        } else {
            board.Render();
        }
        std::vector<LONG> depths;
        for (const auto& [z, region] : expected) {
            depths.push_back(z);
        }
        EXPECT_EQ(depthsListed(), depths);
        EXPECT_EQ(board.RegionCount(), static_cast<LONG>(expected.size()));
    }
}

}  // namespace
}  // namespace zeltest
