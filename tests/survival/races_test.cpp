/*
 * Has six threads create, feed, rename, flush and abandon regions while the test's own thread runs
 * frame after frame and a witness checks each one. Studio holds what they share: a client, a depth
 * counter and four slots with references to regions. Play and Vanish put their regions into the
 * slots, and Meddle borrows one and calls it from another thread. Repeat gives every thread its
 * own COM scope and dice. The threads must have ended before Studio::Close empties the slots,
 * after which the region count has to fall back to 1.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/os_services.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"
#include "tests/survival/witness.h"

namespace zeltest {
namespace {

constexpr int kPlayers = 3;
constexpr int kMeddlers = 2;
constexpr std::array kNames{L"Logo", L"Clock", L"Camera#1", L"Camera#2"};

// What the threads share. The lock guards the slots, through which a meddler gets at the regions of the others and may
// come to release them last.
class Studio {
public:
    // Keeps a reference to the board, which must outlive the studio.
    explicit Studio(const Board& board) : m_Board(board), m_Client(board) {}

    // A region's whole life. Its shots come from this thread alone.
    void Play(Dice& dice) {
        // All four numbers are even, and so is the width that follows from them. UYVY needs that,
        // because it stores pixels in pairs.
        const Rect place{2 * dice.Below(16), 2 * dice.Below(12), 32 + 2 * dice.Below(16), 24 + 2 * dice.Below(12)};
        // About one region in four gets a client of its own, which goes when Play returns. A slot
        // may still hold the region then, so a meddler can call it after that client has gone.
        const Client client = dice.OneIn(4) ? Client(m_Board) : m_Client;
        const Region region = client.AddRegion(place, ++m_nDepth, 1 << 17);
        // Offered before it has a name, a track or a picture, so that meddlers can reach it at
        // every stage of its life.
        Offer(region.As<IUnknown>(), dice);
        region.Name(dice.Among(kNames));
        const Track track(region, dice.Below(2));
        // The count may be 0, so some regions go without having shown a picture.
        for (int shot = dice.Below(8); shot > 0; --shot) {
            const auto type = dice.OneOf({TitleShotDataType_BGRA, TitleShotDataType_UYVY});
            region.Show(Picture::TranslucentPattern(dice.OneOf({16, place.Width()}), place.Height()), {.type = type});
            track.Offer(std::vector<int16_t>(4000));
            region.As<IZelTitleRegionCustomData2>()->AddCustomDataBSTR(0, 0, region.NextShot(), Bstr(L"Caption"));
            Sleep(dice.Below(3));
        }
    }

    // A client that goes without a word, so that the clean-up takes its region from under the meddlers.
    void Vanish(Dice& dice) {
        const BareRegion region(m_Board, {0, 0, 32, 24}, ++m_nDepth);
        Offer(region.As<IUnknown>(), dice);
        region.As<IZelTitleServerRegionName>()->SetTitleRegionName(Bstr(dice.Among(kNames)));
        region.As<IZelTitleServerRegionSound>()->CreateSoundFifo(4);
        region.Show(Picture::Pattern(32, 24), 0);
        Sleep(dice.Below(3));
        // The region is still referenced here, and perhaps by a slot, when its holder closes.
        Require(region.Holder()->Close(), "Close");
    }

    void Meddle(Dice& dice) {
        const zel::ZelComPtr<IUnknown> region = Borrow(dice);
        // A slot may hold a client's region or one from Vanish, and the two offer different
        // interfaces, so the region is asked which it is. An empty slot matches neither, and just
        // the calls by name follow.
        if (zel::ZelComPtr<IZelTitleRegion>(region)) {
            MeddleWith<IZelTitleRegion, IZelTitleRegionName, IZelTitleRegionSound, IZelTitlePreview>(region, dice);
        } else if (region) {
            MeddleWith<IZelTitleServerRegion, IZelTitleServerRegionName, IZelTitleServerRegionSound,
                       IZelTitleServerPreview>(region, dice);
        }
        MeddleByName(dice);
        Sleep(dice.Below(2));
    }

    // Call this once the threads have ended, as it empties the slots without the lock. A meddler
    // may have left KeepPictureAlive at 1 for a name, so it goes back to 0 for all of them before
    // the test counts regions.
    void Close() {
        m_Slots = {};
        for (const wchar_t* name : kNames) {
            Require(m_Client.As<IZelTitleNamedRegions2>()->KeepPictureAlive(Bstr(name), 0, 0), "KeepPictureAlive");
        }
    }

    LONG RegionsMade() const { return m_nDepth; }

private:
    using Preview = std::array<BYTE, 16 * 12 * sizeof(Pixel)>;

    // Any of these may find the region gone or without a picture.
    template <class Placement, class Name, class Sound, class Monitor>
    static void MeddleWith(const zel::ZelComPtr<IUnknown>& region, Dice& dice) {
        // Serves as the target of a preview and, still all zeros, as the sound for AddSound.
        // Results go unchecked, since a failure is a fair answer here; an exception would still
        // fail the test in Repeat.
        Preview preview{};
        ULONG added = 0;
        switch (dice.Below(6)) {
        case 0:
            As<Placement>(region)->FlushAllShots();
            break;
        case 1:
            As<Placement>(region)->FlushShots(dice.Below(8));
            break;
        case 2:
            As<Placement>(region)->SetActive(dice.Below(4), dice.Below(4), -dice.Below(3));
            break;
        case 3:
            As<Name>(region)->SetTitleRegionName(Bstr(dice.OneIn(4) ? L"" : dice.Among(kNames)));
            break;
        case 4:
            As<Sound>(region)->AddSound(preview.size(), preview.data(), &added, 0);
            break;
        default:
            As<Monitor>(region)->GetPreviewShot(16, 12, TitleShotDataType_BGRA, preview.size(), preview.data());
        }
    }

    void MeddleByName(Dice& dice) const {
        // The settings must succeed even if no region bears the name at that moment. The preview
        // by name is the one call whose result goes unchecked.
        const auto names = m_Client.As<IZelTitleNamedRegions2>();
        const Bstr name(dice.Among(kNames));
        Preview preview{};
        switch (dice.Below(6)) {
        case 0:
            EXPECT_OK(names->KeepPictureAlive(name, dice.OneIn(2) ? 1 : 0, -dice.Below(3)));
            break;
        case 1:
            EXPECT_OK(names->DeleteNamedContext(name, 0));
            break;
        case 2:
            EXPECT_OK(names->SetAlfa(name, dice.Below(256)));
            break;
        case 3:
            EXPECT_OK(names->SetVolume(name, dice.Below(3)));
            break;
        case 4:
            names->GetPreviewRegionShot(name, 16, 12, TitleShotDataType_BGRA, preview.size(), preview.data());
            break;
        default:
            EXPECT_OK(m_Client.As<IZelTitlePreview>()->GetPreviewShot(16, 12, TitleShotDataType_BGRA, preview.size(),
                                                                      preview.data()));
        }
    }

    // What the slot held is released after the lock.
    void Offer(zel::ZelComPtr<IUnknown> region, Dice& dice) {
        // The region is passed by value, so after the swap it holds the slot's old reference, and
        // a parameter outlives the local lock. If that reference was the last, the tear-down does
        // not keep other threads from the slots.
        const std::scoped_lock lock(m_Lock);
        std::swap(dice.Among(m_Slots), region);
    }

    zel::ZelComPtr<IUnknown> Borrow(Dice& dice) {
        const std::scoped_lock lock(m_Lock);
        zel::ZelComPtr<IUnknown>& slot = dice.Among(m_Slots);
        // One time in sixteen the reference moves out and leaves the slot empty, so the meddler
        // may be the one to release the region. Otherwise the copy keeps the region alive for the
        // calls, even if another thread replaces the slot meanwhile.
        return dice.OneIn(16) ? std::move(slot) : slot;
    }

    const Board& m_Board;
    const Client m_Client;
    // Both the depth of the newest region and the number of regions begun. Being atomic, it gives
    // each region a different depth although several threads raise it.
    std::atomic<LONG> m_nDepth = 0;
    std::mutex m_Lock;
    std::array<zel::ZelComPtr<IUnknown>, 4> m_Slots;
};

std::jthread Repeat(Studio& studio, void (Studio::*work)(Dice&), uint32_t seed) {
    return std::jthread([&studio, work, seed](const std::stop_token& stop) {
        const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, false, 0);
        Dice dice(seed);
        // An exception that left the thread's function would end the whole process. Here it
        // becomes a test failure and ends this one loop. A stop request is noticed between two
        // pieces of work, not within one.
        EXPECT_NO_THROW(while (!stop.stop_requested()) { (studio.*work)(dice); });
    });
}

// The count is in seconds.
TEST(Races, RegionsComeAndGoOnManyThreadsWhileFramesRunOnFourBands) {
    constexpr LONG kFewestRegions = 50;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TrialCount(3));
    Dice dice(TrialSeed());
    Board board;
    board.SetSound({.moreLanguages = {L"Second"}});
    board.SetFormat(VideoFormat{}.InBands(4));
    board.AddCustomDataType(L"Captions", {L"Common"});
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    Witness witness(board, {});
    ASSERT_TRUE(witness.SeesNextFrame());
    Studio studio(board);

    // Declared after the studio, so that an ASSERT that returns early destroys the threads first.
    // Each jthread then stops and joins while the studio it refers to still exists.
    std::vector<std::jthread> threads;
    threads.push_back(Repeat(studio, &Studio::Vanish, dice.Any()));
    for (int i = 0; i < kPlayers + kMeddlers; ++i) {
        threads.push_back(Repeat(studio, i < kPlayers ? &Studio::Play : &Studio::Meddle, dice.Any()));
    }
    int64_t frames = 0;
    // Goes on until the time is up and 50 regions have been begun, so a slow machine still gets a
    // trial worth the name.
    for (; std::chrono::steady_clock::now() < end || studio.RegionsMade() < kFewestRegions; ++frames) {
        if (dice.OneIn(50)) {
            board.Prefer(dice.OneOf({Output::kComposed, Output::kCells}));
        }
        ASSERT_TRUE(witness.SeesNextFrame()) << "in frame " << frames;
        // Ends the trial at the first failure, also one that another thread has reported, and not
        // when the time is up.
        ASSERT_FALSE(HasFailure());
        Sleep(dice.Below(2));
    }
    // Stops and joins every thread, which Close relies on.
    threads.clear();
    std::cout << frames << " frames, " << studio.RegionsMade() << " regions" << std::endl;

    studio.Close();
    // Each try runs another frame. A frame that the witness misses ends the wait as well, and the
    // two checks below then decide. The one region left is the witness's.
    EXPECT_TRUE(WaitUntil([&] { return !witness.SeesNextFrame() || board.RegionCount() == 1; }));
    EXPECT_TRUE(witness.SeesNextFrame());
    EXPECT_EQ(board.RegionCount(), 1);
}

}  // namespace
}  // namespace zeltest
