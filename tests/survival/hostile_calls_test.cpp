#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/hostile_arguments.h"
#include "tests/survival/hostile_method.h"
#include "tests/survival/trial.h"
#include "tests/survival/witness.h"

namespace zeltest {
namespace {

constexpr int kCallsPerFrame = 25;

Object Holder(bool open) {
    const auto holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    if (!open) {
        holder->Close();
    }
    return As<IUnknown>(holder);
}

// An application that calls whatever it can reach. Its samples are 0 or, on a float target, not a number; so however it
// sets its volumes, nothing of it may be heard.
class Vandal {
public:
    Vandal(Board& board, CSoundSampleType samples, Dice& dice)
        : m_Board(board),
          m_Dice(dice),
          m_Client(board),
          m_Arguments(dice, samples == SoundSampeType_Float ? std::vector<BYTE>{0, 0xFF} : std::vector<BYTE>{0},
                      {nullptr, m_pHolder, m_pHolder, Holder(false), As<IUnknown>(board.RenderHelper())}) {
        m_Subjects[0] = As<IUnknown>(board.Target());
        m_Subjects[1] = m_Client.As<IUnknown>();
        m_Subjects[2] = Create<IUnknown>(CLSID_ZelTitleTarget);
        for (size_t place = 0; place < kRegions; ++place) {
            Renew(place);
        }
    }

    void BeforeFrame(LONG globalShot) {
        m_Arguments.SetGlobalShot(globalShot);
        if (m_Dice.OneIn(4)) {
            Renew(m_Dice.Below(kRegions));
        }
        if (const zel::ZelComPtr<IZelTitleRegionEx> region{m_Dice.Among(m_Subjects)}) {
            QueueLyingShot(*region);
        }
    }

    HRESULT Call(const Method& method) {
        Object subject;
        while (m_Dice.Among(m_Subjects)->QueryInterface(method.iid, subject.PutVoid()) != S_OK) {
        }
        Object made;
        const HRESULT result = m_Arguments.Call(method, subject.Get(), made);
        if (zel::ZelComPtr<IZelTitleRegion>(made)) {
            m_Subjects.back() = made;
        }
        return result;
    }

private:
    static constexpr size_t kTargets = 3;
    static constexpr size_t kBareRegions = 2;
    static constexpr size_t kRegions = 5;

    // Random calls soon wreck a region, so fresh ones keep coming, on air and with sound to mix.
    void Renew(size_t place) {
        const Rect rect{2 * m_Dice.Below(16), 2 * m_Dice.Below(12), 64 - 2 * m_Dice.Below(16), 48};
        const LONG z = -1000 - ++m_nRegionsMade;
        Object& subject = m_Subjects[kTargets + place];
        if (place < kBareRegions) {
            BareRegion& region = m_BareRegions[place].emplace(m_Board, rect, z);
            region.Show(Picture::TranslucentPattern(32, 24), 0);
            subject = region.As<IUnknown>();
            if (m_Dice.OneIn(8)) {
                region.Holder()->Close();
            }
        } else {
            const Region region = m_Client.AddRegion(rect, z, 1 << 16);
            region.As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(m_Dice.OneOf({L"", L"A", L"B#1", L"B#2"})));
            Track(region, 0, 16, Frames::kStereoPairs).Offer(std::vector<int16_t>(60'000));
            subject = region.As<IUnknown>();
        }
    }

    // Now and then it also scribbles over the counts and the records at the start of the shared memory.
    void QueueLyingShot(IZelTitleRegionEx& region) {
        constexpr size_t kScribbledWords = 128;
        const ULONG bytes = m_Dice.OneOf({0, 1, 100, 3072, 12'288, 15'000});
        BYTE* space = nullptr;
        if (region.GetShotBuff(bytes, bytes, &space, nullptr, 0) != S_OK) {
            return;
        }
        std::fill_n(space, bytes, static_cast<BYTE>(m_Dice.Any()));
        CTitleShotInfoEx info = m_Arguments.ShotInfo();
        region.ConfirmShotSizeEx(0, bytes, &info);
        MEMORY_BASIC_INFORMATION pages{};
        VirtualQuery(space, &pages, sizeof pages);
        for (int words = m_Dice.OneOf({0, 0, 0, 20}); words > 0; --words) {
            static_cast<LONG*>(pages.AllocationBase)[m_Dice.Below(kScribbledWords)] = m_Arguments.Number();
        }
    }

    Board& m_Board;
    Dice& m_Dice;
    Client m_Client;
    Object m_pHolder = Holder(true);
    HostileArguments m_Arguments;
    std::array<std::optional<BareRegion>, kBareRegions> m_BareRegions;
    std::array<Object, kTargets + kRegions> m_Subjects;
    LONG m_nRegionsMade = 0;
};

void Withstand(Board& board, const SoundFormat& sound) {
    const int64_t calls = TrialCount(10'000);
    Dice dice(TrialSeed());
    board.AcceptEveryPixelType();
    board.AddCustomDataType(L"Captions", {L"Common", L"Second"});
    board.SetProperty(ZelServerTargetProperty_EnableKeepAlive, 1);
    board.Offer(Helper::kSemiHardTyped);
    Witness witness(board, sound);
    Vandal vandal(board, sound.type, dice);

    std::vector<Method> methods = MethodsThatClientsReach();
    std::set<const char*> succeeded;
    for (int64_t call = 0; call < calls; ++call) {
        // Each round calls every method once, in another order.
        const size_t turn = call % methods.size();
        std::swap(methods[turn], methods[turn + dice.Below(methods.size() - turn)]);
        if (vandal.Call(methods[turn]) == S_OK) {
            succeeded.insert(methods[turn].name);
        }
        if (call % kCallsPerFrame == 0) {
            vandal.BeforeFrame(static_cast<LONG>(call / kCallsPerFrame));
            board.Prefer(dice.OneIn(8) ? Output::kCells : Output::kComposed);
            board.Settings().straightAlpha = dice.OneIn(8);
            ASSERT_TRUE(witness.SeesNextFrame()) << "after call " << call;
        }
    }
    std::cout << succeeded.size() << " of " << methods.size() << " methods have also succeeded" << std::endl;
    EXPECT_GT(succeeded.size(), methods.size() * 3 / 4) << "The calls hardly get past the first checks";
}

TEST(HostileCalls, LeaveAWellBehavedRegionAlone) {
    const SoundFormat sound{.moreLanguages = {L"Second"}};
    Board board;
    board.SetSound(sound);
    Withstand(board, sound);
}

TEST(HostileCalls, LeaveItAloneWithFloatSoundSeveralBandsAndOddPlaces) {
    const SoundFormat sound{.channels = 6, .type = SoundSampeType_Float};
    Board board;
    board.SetSound(sound);
    board.SetFormat(VideoFormat{}.InBands(3));
    for (const auto alignment : {ZelServerTargetProperty_AlignmentX, ZelServerTargetProperty_AlignmentY,
                                 ZelServerTargetProperty_AlignmentDX, ZelServerTargetProperty_AlignmentDY}) {
        board.SetProperty(alignment, 1);
    }
    Withstand(board, sound);
}

}  // namespace
}  // namespace zeltest
