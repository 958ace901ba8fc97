/*
 * Makes one complete journey through the title server many times over, each time with another
 * memory request refused, and checks that it ends in an accepted result. Road is the journey: a
 * board, a region with content, one rendered frame, then queries by name. TravelRefusing arms the
 * ledger around one Road and follows it with an undisturbed one. Walk chooses the requests to
 * refuse and stops once the road is too short to reach the next. One test does this in a warmed-up
 * process and compares memory and handles before and after; the other gives each refusal a new
 * process.
 */
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/process_use.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/allocation_ledger.h"
#include "tests/survival/trial.h"

namespace zeltest {
namespace {

constexpr VideoFormat kFormat;
constexpr Rect kPlace{8, 4, 40, 20};
// A twenty-fifth of a second of sound at 48000 samples a second in two channels: 1920 for each
// channel, 3840 in all.
constexpr size_t kShotSamples = 2 * 48000 / 25;

// From creating a target to a delivered frame with sound, custom data and a name. Each step stops at its first error.
class Road {
public:
    Road() { Require(zel::CreateObject(m_pHelper), "CreateObject"); }

    // The order is binding: the client connects to the board from the first step, Feed fills the
    // region that PutRegionOnAir made, and Monitor asks for that region by name. A step's error
    // comes back unchanged, so TravelRefusing can tell a lack of memory from another failure.
    HRESULT Travel() {
        ZEL_RETURN_IF_NOT_OK(SetUpBoard());
        ZEL_RETURN_IF_NOT_OK(PutRegionOnAir());
        ZEL_RETURN_IF_NOT_OK(Feed());
        ZEL_RETURN_IF_NOT_OK(Render());
        return Monitor();
    }

    // A frame goes on without an expanded picture or an item of custom data that it has no memory for.
    void ExpectDelivery(bool mayLackSome) const {
        // With mayLackSome two frames will do: an empty one, or one with the whole picture in
        // place. A picture drawn in part fails either way. The sound and the name get no such
        // leeway.
        const Picture blank = Picture::Solid(kFormat.width, kFormat.height, kClear);
        if (!mayLackSome || !Matches(m_pHelper->Frame(), blank)) {
            EXPECT_TRUE(Matches(m_pHelper->Frame(), blank.With(m_Picture, kPlace.x0, kPlace.y0)));
        }
        EXPECT_EQ(m_pHelper->Log().Samples<int16_t>(), m_Samples);
        EXPECT_TRUE(mayLackSome || m_pHelper->Log().customData.size() == 1);
        EXPECT_EQ(m_Source.View(), L"Lower third of the evening news#1");
    }

private:
    template <class Interface>
    static HRESULT Create(REFCLSID clsid, zel::ZelComPtr<Interface>& object) {
        // An in-process server is loaded into the caller, so the memory it asks for is requested
        // in this process.
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Interface), object.PutVoid());
    }

    HRESULT SetUpBoard() {
        ZEL_RETURN_IF_NOT_OK(Create(CLSID_ZelTitleServerTarget, m_pBoard));
        CTargetParams video = kFormat.InBands(2).Params();
        ZEL_RETURN_IF_NOT_OK(m_pBoard->SetTargetParams(&video));
        ZEL_RETURN_IF_NOT_OK(As<IZelTitleServerSoundTargetLng>(m_pBoard)->AddLng(Bstr(L"Second")));
        CSoundTargetParams sound{1, 48000, 4, 2, SoundSampeType_16bit, 25};
        ZEL_RETURN_IF_NOT_OK(As<IZelTitleServerSoundTarget>(m_pBoard)->SetSoundTargetParams(&sound, 2));
        const auto types = As<IZelTitleServerCustomDataTargetLng2>(m_pBoard);
        // The type comes before its language, since the next call refers to it by name.
        ZEL_RETURN_IF_NOT_OK(types->AddCustomDataType(Bstr(L"Captions"), 0, 0));
        return types->AddCustomDataLng(Bstr(L"Captions"), Bstr(L"Common"));
    }

    HRESULT PutRegionOnAir() {
        ZEL_RETURN_IF_NOT_OK(Create(CLSID_ZelTitleTarget, m_pClient));
        ZEL_RETURN_IF_NOT_OK(m_pClient->ConnectPearTarget(m_pBoard.Get()));
        zel::ZelComPtr<IUnknown> region;
        ZEL_RETURN_IF_NOT_OK(As<IZelTitleSurface>(m_pClient)->CreateTitleRectRegion(nullptr, 8192, 8192, region.Put()));
        m_Region = Region(region.Get());
        CRegionInfo info = PlacementOf(kPlace, 1);
        info.alfa = 255;
        CZelTitleRegionPlacementFlds refused{};
        // These flags tell SetParameters which members of info count. Alfa is among them, so
        // info.alfa is filled in first; a flag added here needs its member set as well.
        const auto fields = static_cast<CZelTitleRegionPlacementFlds>(ZelTRG_XYPosition | ZelTRG_ZOrder | ZelTRG_Alfa);
        ZEL_RETURN_IF_NOT_OK(m_Region->SetParameters(fields, &refused, &info));
        ZEL_RETURN_IF_NOT_OK(
            m_Region.As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(L"Lower third of the evening news#1")));
        return m_Region->SetActive(1, 1, 0);
    }

    HRESULT Feed() {
        ZEL_RETURN_IF_NOT_OK(m_Region.AddShot(m_Picture, {.number = 0}));
        const auto sound = m_Region.As<IZelTitleRegionSound>();
        // The queue is made before the sound that goes into it. AddSound takes a size in bytes:
        // 3840 samples of two bytes are 7680.
        ZEL_RETURN_IF_NOT_OK(sound->CreateSoundFifo(4));
        ULONG added = 0;
        ZEL_RETURN_IF_NOT_OK(
            sound->AddSound(kShotSamples * sizeof(int16_t), reinterpret_cast<BYTE*>(m_Samples.data()), &added, 0));
        return m_Region.As<IZelTitleRegionCustomData2>()->AddCustomDataBSTR(0, 0, 0, Bstr(L"Good evening"));
    }

    HRESULT Render() {
        m_pHelper->BeginFrame(kFormat.width, kFormat.height);
        ZEL_RETURN_IF_NOT_OK(m_pBoard->AdvanceShots(1));
        return m_pBoard->RenderShot(m_pHelper.Get());
    }

    HRESULT Monitor() {
        const auto names = As<IZelTitleNamedRegions4>(m_pClient);
        // The key stops at the '#', while the region's name goes on with a 1. GetSignalState is
        // expected to answer with the full name, which ExpectDelivery looks for in m_Source.
        const Bstr key(L"Lower third of the evening news#");
        std::array<BYTE, 8 * 4 * sizeof(Pixel)> preview{};
        ZEL_RETURN_IF_NOT_OK(
            names->GetPreviewRegionShot(key, 8, 4, TitleShotDataType_BGRA, preview.size(), preview.data()));
        CZelTitleRegionSignalQuality quality{};
        ULONGLONG delay = 0;
        return names->GetSignalState(key, m_Source.Put(), &quality, &delay);
    }

    const Picture m_Picture = Picture::Pattern(kPlace.Width(), kPlace.Height());
    std::vector<int16_t> m_Samples = std::vector<int16_t>(kShotSamples, 1234);
    // Members are destroyed in reverse order, so the region is let go before the client, the
    // client before the board, and the board before the helper that it rendered to.
    zel::ObjectPtr<CRenderHelper> m_pHelper;
    zel::ZelComPtr<IZelTitleServerTarget> m_pBoard;
    zel::ZelComPtr<IZelTitleTarget> m_pClient;
    Region m_Region;
    zel::ZelComBSTR m_Source;
};

void ExpectFreeRoad() {
    Road road;
    ASSERT_OK(road.Travel());
    road.ExpectDelivery(false);
}

// Travels and takes everything down again with one request refused. False when the road ended before that request.
bool TravelRefusing(int64_t request) {
    SCOPED_TRACE("Refusing request " + std::to_string(request));
    ledger::Refuse(request);
    {
        // The inner block destroys the Road while the refusal is still armed, so a request made
        // during the tear-down can be the refused one too.
        Road road;
        if (const HRESULT result = road.Travel(); result == S_OK) {
            road.ExpectDelivery(true);
        } else if (result != zel::kNotFound) {
            // A client goes on without its region's shared block, which the board then does not find.
            EXPECT_RESULT(result, E_OUTOFMEMORY);
        }
    }
    const bool refused = ledger::Relent();
    // This journey must deliver everything, which shows that the refusal left nothing broken for
    // later users in the same process.
    ExpectFreeRoad();
    return refused;
}

// Refuses about as many requests as the count says, evenly spread, until the road ends before the request.
void Walk(int64_t briefCount, const std::function<bool(int64_t request)>& travelRefusing) {
    constexpr int64_t kRoadLength = 450;
    // For a count of 45 the stride is 450 / 45 = 10, and the seed picks a start from 1 to 10. A
    // count above 450 would make the stride 0 and the loop endless, hence the lower bound of 1.
    const int64_t stride = std::max<int64_t>(1, kRoadLength / TrialCount(briefCount));
    int64_t request = 1 + TrialSeed() % stride;
    int64_t refusals = 0;
    // The call that returns false ends the loop before the stride is added, so request keeps the
    // first number that the road did not reach. From 4 in strides of 10, a road of 470 requests
    // gives 47 refusals, the last at 464, and stops at 474.
    for (; request < 10 * kRoadLength && travelRefusing(request); request += stride) {
        ++refusals;
    }
    std::cout << refusals << " requests refused" << std::endl;
    EXPECT_GT(request, kRoadLength / 2) << "The ledger misses requests";
    EXPECT_LT(request, 10 * kRoadLength) << "The road has no end";
}

// Each DLL keeps its bindings for good, and what it needs to throw on this thread.
void WarmUp() {
    ExpectFreeRoad();
    int64_t request = 0;
    do {
        // Refuses request 1, 2, 3 and so on of a single creation, until one is completed without
        // reaching the refusal. The result does not matter, as the aim is to have been through the
        // failures once. The target is released at the end of the body, before Relent is called.
        ledger::Refuse(++request);
        zel::ZelComPtr<IUnknown> target;
        CoCreateInstance(CLSID_ZelTitleServerTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, target.PutVoid());
    } while (ledger::Relent());
    // A target goes with its last client, which a thread of the toolkit notices a little later.
    size_t blocks = 0;
    EXPECT_TRUE(WaitUntil([&] {
        Sleep(200);
        // The count has settled when two readings 200 ms apart agree. The first reading is
        // compared with 0, so it normally takes at least two.
        const size_t earlier = std::exchange(blocks, ledger::Held().blocks);
        return earlier == blocks;
    }));
}

TEST(OutOfMemory, EveryRefusalAlongTheRoadEndsCleanlyAndLeaksNothing) {
    ledger::Open();
    WarmUp();
    // Taken after the warm-up, or what the process keeps for good would look like a leak.
    const ledger::Holdings before = ledger::Held();
    const uint64_t mapped = MappedBytes();
    const int handles = OpenHandles();

    Walk(45, TravelRefusing);

    // The last target may still be on its way out, so the figures are given time to come down. The
    // newest blocks are described only if they don't.
    EXPECT_TRUE(WaitUntil([&] { return !ledger::Held().Exceeds(before); }))
        << ledger::DescribeNewest(ledger::Held().blocks - before.blocks);
    EXPECT_TRUE(WaitUntil([&] { return MappedBytes() <= mapped && OpenHandles() <= handles + ledger::kLateHandles; }));
    std::cout << "Handles " << handles << " -> " << OpenHandles() << std::endl;
}

const CChildRole kFirstTraveller("first traveller", [](CChannel& parent, const Arguments& arguments) {
    ledger::Open();
    const int64_t request = std::stoll(arguments[0]);
    // There is no WarmUp here, so the refusal falls into the first journey of the process. The
    // answer "arrived" ends the parent's Walk.
    parent.Send(TravelRefusing(request) ? "refused" : "arrived");
});

// The first journey of a process also makes what later ones find ready.
TEST(OutOfMemory, ARefusalInAFreshProcessEndsCleanly) {
    // For a count of 8 the refused requests lie 450 / 8 = 56 apart. The checks of TravelRefusing
    // run in the child, so the parent looks at its exit code as well as its answer.
    Walk(8, [](int64_t request) {
        CChildProcess traveller(kFirstTraveller, {std::to_string(request)});
        const std::string outcome = traveller.Channel().Receive();
        EXPECT_EQ(traveller.Wait(), 0U) << "Refusing request " << request;
        return outcome != "arrived";
    });
}

}  // namespace
}  // namespace zeltest
