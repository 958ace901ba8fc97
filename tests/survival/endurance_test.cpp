#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/allocation_ledger.h"
#include "tests/survival/trial.h"
#include "tests/survival/witness.h"

namespace zeltest {
namespace {

// At this rate a shot has 1601.6 frames of sound, so any rounding that accumulates shows.
constexpr VideoFormat kFormat{32, 48, 30000.0 / 1001};
constexpr LONG kFirstLocalShot = 2'147'483'000;

int64_t FirstSoundFrameOf(int64_t shot) {
    return (shot * 16016 + 5) / 10;
}

// A title with an application of its own, a name, silent sound and custom data.
class Visitor {
public:
    Visitor(const Board& board, LONG z, Dice& dice)
        : m_Client(board), m_Region(m_Client.AddRegion({2 * dice.Below(8), 0, 16 + 2 * dice.Below(8), 16}, z, 8192)) {
        m_Region.Name(dice.OneOf({L"Clock", L"Ticker#1", L"Ticker#2"}));
        m_Region.Show(Picture::TranslucentPattern(16, 16, dice.Any()));
        m_Region.Fade(0, -5, -50);
        Track(m_Region).Add(std::vector<int16_t>(8000));
        for (LONGLONG shot = 0; shot < 100; shot += 10) {
            Require(m_Region.As<IZelTitleRegionCustomData2>()->AddCustomDataBSTR(0, 0, shot, Bstr(L"Caption")),
                    "AddCustomDataBSTR");
        }
    }

private:
    Client m_Client;
    Region m_Region;
};

class Station {
public:
    explicit Station(int64_t firstShot) : m_nFirstShot(firstShot), m_nShot(firstShot) {
        m_Board.SetSound();
        m_Board.AddCustomDataType(L"Captions", {L"Common"});
        // What elapses before the first frame is skipped, but for the last shot of each report.
        for (int64_t left = firstShot; left > 0; left -= std::min<int64_t>(left, 1 << 30)) {
            Require(m_Board.Target()->AdvanceShots(static_cast<LONG>(std::min<int64_t>(left, 1 << 30)) + 1),
                    "AdvanceShots");
        }
        m_Witness.emplace(m_Board, SoundFormat{}, kFirstLocalShot);
    }

    // Ends with the witness alone on air.
    void Broadcast(int64_t frames) {
        std::array<std::optional<Visitor>, 3> visitors;
        for (const int64_t end = m_nShot + frames; m_nShot < end; ++m_nShot) {
            if (m_Dice.OneIn(400)) {
                const int place = m_Dice.Below(visitors.size());
                visitors[place].emplace(m_Board, place + 1, m_Dice);
            }
            ASSERT_TRUE(m_Witness->SeesNextFrame()) << "at global shot " << m_nShot;
            ASSERT_EQ(m_Witness->HeardFrames(), FirstSoundFrameOf(m_nShot + 1) - FirstSoundFrameOf(m_nFirstShot));
            ASSERT_NO_FATAL_FAILURE(CheckCounters());
        }
    }

    // Every name has its record and every list its room, as they will for the rest of the day.
    void WarmUp() {
        for (int round = 0; round < 8; ++round) {
            const std::array visitors{Visitor(m_Board, 1, m_Dice), Visitor(m_Board, 2, m_Dice)};
        }
    }

    bool IsQuiet() const { return m_Board.ClientCount() == 1 && m_Board.RegionCount() == 1; }

private:
    void CheckCounters() const {
        ULONGLONG render = 0;
        ULONGLONG show = 0;
        ASSERT_OK(m_Board.As<IZelTitleServerTargetTimesEx>()->GetTargetTimes(&render, &show));
        ASSERT_EQ(render, static_cast<ULONGLONG>(m_nShot + 1));
        ULONG lowRender = 0;
        ULONG lowShow = 0;
        ASSERT_OK(m_Board.As<IZelTitleServerTargetTimes>()->GetTargetTimes(&lowRender, &lowShow));
        ASSERT_EQ(lowRender, static_cast<ULONG>(m_nShot + 1));
        const CRegionInfo info = m_Witness->OwnRegion().Placement();
        ASSERT_EQ(info.GlobalShot, static_cast<LONG>(m_nShot));
        ASSERT_EQ(info.CurrShot, static_cast<LONG>(kFirstLocalShot + m_nShot - m_nFirstShot));
    }

    Dice m_Dice{TrialSeed()};
    Board m_Board{kFormat};
    std::optional<Witness> m_Witness;
    int64_t m_nFirstShot;
    int64_t m_nShot;
};

// The global shot passes the milestone half-way, and the witness's local shot passes 2^31 early on.
void BroadcastPast(int64_t milestone) {
    // Lists keep the room of their busiest moment. A leak of one block with each visitor is far beyond this in a day.
    constexpr ledger::Holdings kSlack{8, 16'384};
    const int64_t frames = TrialCount(8000);
    ledger::Open();
    Station station(milestone - frames / 2);
    station.WarmUp();
    ASSERT_NO_FATAL_FAILURE(station.Broadcast(frames / 8));
    ASSERT_TRUE(WaitUntil([&] { return station.IsQuiet(); }));
    Sleep(200);
    const ledger::Holdings early = ledger::Held();
    const uint64_t mapped = MappedBytes();
    const int handles = OpenHandles();

    ASSERT_NO_FATAL_FAILURE(station.Broadcast(frames - frames / 8));
    const ledger::Holdings allowed{early.blocks + kSlack.blocks, early.bytes + kSlack.bytes};
    EXPECT_TRUE(WaitUntil([&] { return station.IsQuiet() && !ledger::Held().Exceeds(allowed); }));
    EXPECT_TRUE(WaitUntil([&] { return MappedBytes() <= mapped && OpenHandles() <= handles + ledger::kLateHandles; }));
    std::cout << "Blocks " << early.blocks << " -> " << ledger::Held().blocks << ", bytes " << early.bytes << " -> "
              << ledger::Held().bytes << ", handles " << handles << " -> " << OpenHandles() << std::endl;
}

TEST(Endurance, NothingGrowsOrSlipsAsTheShotsPass2To31) {
    BroadcastPast(int64_t{1} << 31);
}

TEST(Endurance, NothingGrowsOrSlipsAsTheShotsPass2To32) {
    BroadcastPast(int64_t{1} << 32);
}

}  // namespace
}  // namespace zeltest
