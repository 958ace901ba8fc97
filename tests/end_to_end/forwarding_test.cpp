#include <span>
#include <string>

#include "tests/end_to_end/call_recorder.h"
#include "tests/support/child_process.h"
#include "tests/support/scene.h"

namespace zeltest {
namespace {

struct Outcome {
    HRESULT result;
    std::string expectedCall;
};

template <class Interface, class... Parameters>
Outcome CallWithSamples(IUnknown* client, HRESULT (Interface::*method)(Parameters...),
                        const std::string& serverMethod) {
    const auto call = [&](Argument<Parameters>&&... each) {
        const HRESULT result = (As<Interface>(client).Get()->*method)(each.Pass()...);
        return Outcome{result, DescribeCall(serverMethod, {each.Expected()...})};
    };
    return [&]<int... Position>(std::integer_sequence<int, Position...>) {
        return call(Argument<Parameters>(Position)...);
    }(std::make_integer_sequence<int, sizeof...(Parameters)>());
}

// A request of a client object that one method of its server answers, with the same parameters.
struct Route {
    Outcome (*call)(IUnknown* client);
    void (*record)(CFacade& server);
};

template <auto ClientMethod, auto ServerMethod>
constexpr Route kRoute{[](IUnknown* client) { return CallWithSamples(client, ClientMethod, NameOf<ServerMethod>()); },
                       CCallRecorder::Record<ServerMethod>};

constexpr Route kTargetRoutes[] = {
    kRoute<&IZelTitleTarget::GetTargetParams, &IZelTitleServerTarget::GetTargetParams>,
    kRoute<&IZelTitleTargetTimes::GetTargetAnchorTimes, &IZelTitleServerTargetTimes::GetTargetAnchorTimes>,
    kRoute<&IZelTitleTargetTimes::GetTargetTimes, &IZelTitleServerTargetTimes::GetTargetTimes>,
    kRoute<&IZelTitleTargetTimesEx::GetTargetAnchorTimes, &IZelTitleServerTargetTimesEx::GetTargetAnchorTimes>,
    kRoute<&IZelTitleTargetTimesEx::GetTargetTimes, &IZelTitleServerTargetTimesEx::GetTargetTimes>,
    kRoute<&IZelTitleTargetName::GetTargetName, &IZelTitleServerTargetName::GetTargetName>,
    kRoute<&IZelTitlePreview::GetPreviewShot, &IZelTitleServerPreview::GetPreviewShot>,
    kRoute<&IZelTitlePreview::GetSoundLevels, &IZelTitleServerPreview::GetSoundLevels>,
    kRoute<&IZelTitleTargetWatchDog::SetWatchDogTimeout, &IZelTitleServerTargetWatchDog::SetWatchDogTimeout>,
    kRoute<&IZelTitleTargetWatchDog::GetWatchDogStatus, &IZelTitleServerTargetWatchDog::GetWatchDogStatus>,
    kRoute<&IZelTitleIOSettings::GetNamedRegionCountExt, &IZelTitleServerIOSettings::GetNamedRegionCountExt>,
    kRoute<&IZelTitleIOSettings::GetNamedRegionsListExt, &IZelTitleServerIOSettings::GetNamedRegionsListExt>,
    kRoute<&IZelTitleIOSettings::GetRegionStatsExt, &IZelTitleServerIOSettings::GetRegionStatsExt>,
    kRoute<&IZelTitleIOSettings::SetGenlockRegion, &IZelTitleServerIOSettings::SetGenlockRegion>,
    kRoute<&IZelTitleIOSettings::GetGenlockRegion, &IZelTitleServerIOSettings::GetGenlockRegion>,
    kRoute<&IZelTitleIOSettings::GetRegionVideoInputsCount, &IZelTitleServerIOSettings::GetRegionVideoInputsCount>,
    kRoute<&IZelTitleIOSettings::GetRegionVideoInputInfo, &IZelTitleServerIOSettings::GetRegionVideoInputInfo>,
    kRoute<&IZelTitleIOSettings::GetRegionSoundInputsCount, &IZelTitleServerIOSettings::GetRegionSoundInputsCount>,
    kRoute<&IZelTitleIOSettings::GetRegionSoundInputInfo, &IZelTitleServerIOSettings::GetRegionSoundInputInfo>,
    kRoute<&IZelTitleIOSettings::GetRegionVideoInput, &IZelTitleServerIOSettings::GetRegionVideoInput>,
    kRoute<&IZelTitleIOSettings::SetRegionVideoInput, &IZelTitleServerIOSettings::SetRegionVideoInput>,
    kRoute<&IZelTitleIOSettings::GetMaxSwitchVideoInputDelay, &IZelTitleServerIOSettings::GetMaxSwitchVideoInputDelay>,
    kRoute<&IZelTitleIOSettings::GetRegionSoundInput, &IZelTitleServerIOSettings::GetRegionSoundInput>,
    kRoute<&IZelTitleIOSettings::SetRegionSoundInput, &IZelTitleServerIOSettings::SetRegionSoundInput>,
    kRoute<&IZelTitleIOSettings::GetMaxSwitchSoundInputDelay, &IZelTitleServerIOSettings::GetMaxSwitchSoundInputDelay>,
    kRoute<&IZelTitleIOSettings::GetRegionVideoInputName, &IZelTitleServerIOSettings::GetRegionVideoInputName>,
    kRoute<&IZelTitleIOSettings::GetRegionSoundInputName, &IZelTitleServerIOSettings::GetRegionSoundInputName>,
    kRoute<&IZelTitleIOLevels::GetRegionSoundInputLevel, &IZelTitleServerIOLevels::GetRegionSoundInputLevel>,
    kRoute<&IZelTitleIOLevels::GetRegionSoundInputDefaultID, &IZelTitleServerIOLevels::GetRegionSoundInputDefaultID>,
    kRoute<&IZelTitleDefaults::GetRegionSoundInputDefaultID, &IZelTitleServerIOLevels::GetRegionSoundInputDefaultID>,
    kRoute<&IZelTitleDefaults::GetRegionVideoInputDefaultID, &IZelTitleServerDefaults::GetRegionVideoInputDefaultID>,
    kRoute<&IZelTitleDefaults::GetRegionSoundDefaults, &IZelTitleServerDefaults::GetRegionSoundDefaults>,
    kRoute<&IZelTitleNamedRegions5::GetNamedRegionCount, &IZelTitleServerNamedRegions::GetNamedRegionCount>,
    kRoute<&IZelTitleNamedRegions5::GetNamedRegionsList, &IZelTitleServerNamedRegions::GetNamedRegionsList>,
    kRoute<&IZelTitleNamedRegions5::GetPreviewRegionShot, &IZelTitleServerNamedRegions::GetPreviewRegionShot>,
    kRoute<&IZelTitleNamedRegions5::GetSoundRegionLevels, &IZelTitleServerNamedRegions::GetSoundRegionLevels>,
    kRoute<&IZelTitleNamedRegions5::GetRegionStats, &IZelTitleServerNamedRegions::GetRegionStats>,
    kRoute<&IZelTitleNamedRegions5::AnimateRegionAlfa, &IZelTitleServerNamedRegions::AnimateRegionAlfa>,
    kRoute<&IZelTitleNamedRegions5::AnimateRegionVolume, &IZelTitleServerNamedRegions::AnimateRegionVolume>,
    kRoute<&IZelTitleNamedRegions5::SetAlfa, &IZelTitleServerNamedRegions::SetAlfa>,
    kRoute<&IZelTitleNamedRegions5::SetMute, &IZelTitleServerNamedRegions::SetMute>,
    kRoute<&IZelTitleNamedRegions5::SetVolume, &IZelTitleServerNamedRegions::SetVolume>,
    kRoute<&IZelTitleNamedRegions5::SetLayout, &IZelTitleServerNamedRegions::SetLayout>,
    kRoute<&IZelTitleNamedRegions5::DeleteNamedContext, &IZelTitleServerNamedRegions::DeleteNamedContext>,
    kRoute<&IZelTitleNamedRegions5::KeepPictureAlive, &IZelTitleServerNamedRegions::KeepPictureAlive>,
    kRoute<&IZelTitleNamedRegions5::KeepPictureAlive3, &IZelTitleServerNamedRegions::KeepPictureAlive3>,
    kRoute<&IZelTitleNamedRegions5::GetSignalState, &IZelTitleServerNamedRegions2::GetSignalState>,
    kRoute<&IZelTitleNamedRegions5::SetSecondaryVolume, &IZelTitleServerNamedRegions2::SetSecondaryVolume>,
    kRoute<&IZelTitleNamedRegions5::GetSecondaryVolume, &IZelTitleServerNamedRegions2::GetSecondaryVolume>,
    kRoute<&IZelTitleNamedRegions5::GetExternalCaptureObjectName,
           &IZelTitleServerNamedRegions3::GetExternalCaptureObjectName>,
    kRoute<&IZelTitleNamedRegionsCallbacks::CreateRegionCallback, &IZelTitleServerNamedRegions::CreateRegionCallback>,
    kRoute<&IZelTitleNamedRegionsCallbacks::SendRegionCallbackNotification,
           &IZelTitleServerNamedRegions::SendRegionCallbackNotification>,
    kRoute<&IZelTitleSoundTarget::GetSoundTargetParams, &IZelTitleServerSoundTarget::GetSoundTargetParams>,
    kRoute<&IZelTitleSoundTargetLng::GetSoundTargetParams, &IZelTitleServerSoundTarget::GetSoundTargetParams>,
    kRoute<&IZelTitleSoundTargetLng::GetLngsCount, &IZelTitleServerSoundTargetLng::GetLngsCount>,
    kRoute<&IZelTitleSoundTargetLng::GetLngName, &IZelTitleServerSoundTargetLng::GetLngName>,
    kRoute<&IZelTitleSoundTargetLngM::GetLngsCount, &IZelTitleServerSoundTargetLng::GetLngsCount>,
    kRoute<&IZelTitleSoundTargetLngM::GetLngName, &IZelTitleServerSoundTargetLng::GetLngName>,
    kRoute<&IZelTitleSoundTargetLngM::GetSoundLngParams, &IZelTitleServerSoundTargetLngM::GetSoundLngParams>,
    kRoute<&IZelTitleTargetCustomData2::GetCustomDataTypesCount,
           &IZelTitleServerCustomDataTargetLng2::GetCustomDataTypesCount>,
    kRoute<&IZelTitleTargetCustomData2::GetCustomDataTypeName,
           &IZelTitleServerCustomDataTargetLng2::GetCustomDataTypeName>,
    kRoute<&IZelTitleTargetBGSound::GetBGSoundSupport, &IZelTitleServerTargetBGSound::GetBGSoundSupport>,
    kRoute<&IZelTitleTargetBGSound::SetBGSoundMute, &IZelTitleServerTargetBGSound::SetBGSoundMute>,
    kRoute<&IZelTitleTargetBGSound::GetBGSoundMute, &IZelTitleServerTargetBGSound::GetBGSoundMute>,
    kRoute<&IZelTitleTargetBGSound::SetBGSoundVolume, &IZelTitleServerTargetBGSound::SetBGSoundVolume>,
    kRoute<&IZelTitleTargetBGSound::GetBGSoundVolume, &IZelTitleServerTargetBGSound::GetBGSoundVolume>,
    kRoute<&IZelTitleTargetBGSound::AproximateBGSoundVolume, &IZelTitleServerTargetBGSound::AproximateBGSoundVolume>,
    kRoute<&IZelTitleTargetVideoFormats::GetTargetVideoFormatsMask,
           &IZelTitleServerVideoFormats::GetTargetVideoFormatsMask>,
    kRoute<&IZelTitleSurface::GetActiveRegionCount, &IZelTitleServerSurface::GetActiveRegionCount>,
    kRoute<&IZelTitleSurface::GetActiveRegionsList, &IZelTitleServerSurface::GetActiveRegionsList>,
    kRoute<&IZelTitleSurface2::GetActiveRegionCount, &IZelTitleServerSurface::GetActiveRegionCount>,
    kRoute<&IZelTitleSurface2::GetActiveRegionsList, &IZelTitleServerSurface::GetActiveRegionsList>,
    kRoute<&IZelTitleSurfaceBackground::GetHardFrameParams, &IZelTitleServerSurfaceBackground::GetHardFrameParams>,
};

// The name comes before the custom data, which a region without one keeps to itself.
constexpr Route kRegionRoutes[] = {
    kRoute<&IZelTitleRegionEx3::SetParameters, &IZelTitleServerRegion::SetParameters>,
    kRoute<&IZelTitleRegionEx3::GetParameters, &IZelTitleServerRegion::GetParameters>,
    kRoute<&IZelTitleRegionEx3::SetActive, &IZelTitleServerRegion::SetActive>,
    kRoute<&IZelTitleRegionEx3::GetActive, &IZelTitleServerRegion::GetActive>,
    kRoute<&IZelTitleRegionEx3::FlushShots, &IZelTitleServerRegion::FlushShots>,
    kRoute<&IZelTitleRegionEx3::FlushAllShots, &IZelTitleServerRegion::FlushAllShots>,
    kRoute<&IZelTitleRegionEx3::KeepPictureAlive, &IZelTitleServerRegion::KeepPictureAlive>,
    kRoute<&IZelTitleRegionEx3::SetSignalState, &IZelTitleServerRegion2::SetSignalState>,
    kRoute<&IZelTitleRegionEx3::GetSecondaryVolume, &IZelTitleServerRegion2::GetSecondaryVolume>,
    kRoute<&IZelTitleRegionSound::CreateSoundFifo, &IZelTitleServerRegionSound::CreateSoundFifo>,
    kRoute<&IZelTitleRegionSound::SetSoundShot, &IZelTitleServerRegionSound::SetSoundShot>,
    kRoute<&IZelTitleRegionSound::AddSound, &IZelTitleServerRegionSound::AddSound>,
    kRoute<&IZelTitleRegionSound::AddSilence, &IZelTitleServerRegionSound::AddSilence>,
    kRoute<&IZelTitleRegionSound::GetSoundFreeSpace, &IZelTitleServerRegionSound::GetSoundFreeSpace>,
    kRoute<&IZelTitleRegionSound::SetMute, &IZelTitleServerRegionSound::SetMute>,
    kRoute<&IZelTitleRegionSound::GetMute, &IZelTitleServerRegionSound::GetMute>,
    kRoute<&IZelTitleRegionSound::SetVolume, &IZelTitleServerRegionSound::SetVolume>,
    kRoute<&IZelTitleRegionSound::GetVolume, &IZelTitleServerRegionSound::GetVolume>,
    kRoute<&IZelTitleRegionSound::AproximateVolume, &IZelTitleServerRegionSound::AproximateVolume>,
    kRoute<&IZelTitleRegionSoundLngM::CreateSoundFifo, &IZelTitleServerRegionSoundLng::CreateSoundFifo>,
    kRoute<&IZelTitleRegionSoundLngM::SetSoundShot, &IZelTitleServerRegionSoundLng::SetSoundShot>,
    kRoute<&IZelTitleRegionSoundLngM::AddSound, &IZelTitleServerRegionSoundLng::AddSound>,
    kRoute<&IZelTitleRegionSoundLngM::AddSilence, &IZelTitleServerRegionSoundLng::AddSilence>,
    kRoute<&IZelTitleRegionSoundLngM::GetSoundFreeSpace, &IZelTitleServerRegionSoundLng::GetSoundFreeSpace>,
    kRoute<&IZelTitleRegionSoundLngM::SetMute, &IZelTitleServerRegionSoundLng::SetMute>,
    kRoute<&IZelTitleRegionSoundLngM::GetMute, &IZelTitleServerRegionSoundLng::GetMute>,
    kRoute<&IZelTitleRegionSoundLngM::SetVolume, &IZelTitleServerRegionSoundLng::SetVolume>,
    kRoute<&IZelTitleRegionSoundLngM::GetVolume, &IZelTitleServerRegionSoundLng::GetVolume>,
    kRoute<&IZelTitleRegionSoundLngM::AproximateVolume, &IZelTitleServerRegionSoundLng::AproximateVolume>,
    kRoute<&IZelTitleRegionSoundLngM::GetLngsCount, &IZelTitleServerRegionSoundLng::GetLngsCount>,
    kRoute<&IZelTitleRegionSoundLngM::GetLngName, &IZelTitleServerRegionSoundLng::GetLngName>,
    kRoute<&IZelTitleRegionSoundLngM::EnableMChannelMode, &IZelTitleServerRegionSoundLng::EnableMChannelMode>,
    kRoute<&IZelTitleRegionName::SetTitleRegionName, &IZelTitleServerRegionName::SetTitleRegionName>,
    kRoute<&IZelTitleRegionName::GetTitleRegionName, &IZelTitleServerRegionName::GetTitleRegionName>,
    kRoute<&IZelTitleRegionCustomData2::GetCustomDataTypesCount,
           &IZelTitleServerRegionCustomData2::GetCustomDataTypesCount>,
    kRoute<&IZelTitleRegionCustomData2::GetCustomDataTypeName,
           &IZelTitleServerRegionCustomData2::GetCustomDataTypeName>,
    kRoute<&IZelTitleRegionCustomData2::GetCustomDataLngsCount,
           &IZelTitleServerRegionCustomData2::GetCustomDataLngsCount>,
    kRoute<&IZelTitleRegionCustomData2::GetCustomDataLngName, &IZelTitleServerRegionCustomData2::GetCustomDataLngName>,
    kRoute<&IZelTitleRegionCustomData2::AddCustomDataBSTR, &IZelTitleServerRegionCustomData2::AddCustomDataBSTR>,
    kRoute<&IZelTitleRegionCustomData2::AddCustomDataBuff, &IZelTitleServerRegionCustomData2::AddCustomDataBuff>,
    kRoute<&IZelTitlePreview::GetPreviewShot, &IZelTitleServerPreview::GetPreviewShot>,
    kRoute<&IZelTitlePreview::GetSoundLevels, &IZelTitleServerPreview::GetSoundLevels>,
    kRoute<&IZelTitleRegionWaitShot::SetNoWaitShot, &IZelTitleServerRegionWaitShot::SetNoWaitShot>,
};

zel::ObjectPtr<CFacade> recordingRegion;

HRESULT HandOutRecordingRegion(IUnknown* /*surface*/, IUnknown* /*holder*/, CTitleFifoId* /*id*/, IUnknown** region) {
    return zel::HandOutUnknown(recordingRegion, region);
}

template <auto... OtherMethods>
void RecordAll(CFacade& server, std::span<const Route> routes) {
    for (const Route& route : routes) {
        route.record(server);
    }
    (CCallRecorder::Record<OtherMethods>(server), ...);
}

// A board whose real target only connects clients and makes their queues. To each message, which is the answer for the
// calls to come, it replies with the calls that it has had. With an argument, it has no lists of languages.
const CChildRole kRecordingBoard("recording-board", [](CChannel& parent, const Arguments& withoutLanguages) {
    const Board board;
    const auto target = CFacade::Of(board.Target());
    recordingRegion = CFacade::Of(nullptr);
    if (!withoutLanguages.empty()) {
        target->Hide(IID_IZelTitleServerSoundTargetLng);
        target->Hide(IID_IZelTitleServerSoundTargetLngM);
        recordingRegion->Hide(IID_IZelTitleServerRegionSoundLng);
    }
    RecordAll<&IZelTitleServerMiscProperties::GetProperty, &IZelTitleServerCustomDataTargetLng2::GetCustomDataLngsCount,
              &IZelTitleServerCustomDataTargetLng2::GetCustomDataLngName>(*target, kTargetRoutes);
    RecordAll<&IZelTitleServerRegion::ResetRegion, &IZelTitleServerRegion::SetBackground,
              &IZelTitleServerRegionProperties::SetTitleRegionProperty,
              &IZelTitleServerRegionProperties::GetTitleRegionProperty>(*recordingRegion, kRegionRoutes);
    CCallRecorder::Serve(*target, &IZelTitleServerSurface::CreateTitleRectRegion, HandOutRecordingRegion);

    parent.SendObject(target->GetControllingUnknown());
    for (std::string answer = parent.Receive(); !answer.empty(); answer = parent.Receive()) {
        CCallRecorder::SetAnswer(std::stol(answer));
        parent.Send(">" + CCallRecorder::TakeCalls());
    }
});

class Forwarding : public testing::Test {
protected:
    explicit Forwarding(const Arguments& arguments = {}) : m_Board(kRecordingBoard, arguments) {
        Require(m_pTarget->ConnectPearTarget(m_Board.Channel().ReceiveObject().Get()), "ConnectPearTarget");
        Require(CreateRegion(m_pRegion), "CreateTitleRectRegion");
        Calls();
    }

    HRESULT CreateRegion(zel::ZelComPtr<IUnknown>& region) const {
        return As<IZelTitleSurface>(m_pTarget)->CreateTitleRectRegion(nullptr, 4096, 4096, region.Put());
    }

    // What has reached the board since the last time.
    std::string Calls(HRESULT nextAnswer = S_OK) {
        m_Board.Channel().Send(std::to_string(nextAnswer));
        return m_Board.Channel().Receive().substr(1);
    }

    // The server answers S_FALSE, which brings the outputs back and is not a result that a client would make up.
    void CheckRoutes(IUnknown* client, std::span<const Route> routes) {
        Calls(S_FALSE);
        for (const Route& route : routes) {
            const Outcome outcome = route.call(client);
            EXPECT_EQ(Calls(S_FALSE), outcome.expectedCall);
            EXPECT_RESULT(outcome.result, S_FALSE) << outcome.expectedCall;
        }
    }

    CChildProcess m_Board;
    zel::ZelComPtr<IZelTitleTarget> m_pTarget = Create<IZelTitleTarget>(CLSID_ZelTitleTarget);
    zel::ZelComPtr<IUnknown> m_pRegion;
    LONG m_nOut = 0;
    zel::ZelComBSTR m_bstrOut;
};

TEST_F(Forwarding, CarriesEveryRequestOfTheTargetToItsServerMethod) {
    CheckRoutes(m_pTarget.Get(), kTargetRoutes);

    const auto unconnected = Create<IUnknown>(CLSID_ZelTitleTarget);
    for (const Route& route : kTargetRoutes) {
        const Outcome outcome = route.call(unconnected.Get());
        EXPECT_RESULT(outcome.result, E_INVALIDARG) << outcome.expectedCall;
    }
}

TEST_F(Forwarding, CarriesEveryRequestOfTheRegionToItsServerMethod) {
    CheckRoutes(m_pRegion.Get(), kRegionRoutes);
}

TEST_F(Forwarding, TranslatesTheNumbersOfProperties) {
    const auto target = As<IZelTitleTargetProperties>(m_pTarget);
    int index = 0;
    for (const int serverIndex : {3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16, 19, 20, 21}) {
        EXPECT_OK(target->GetTargetProperty(static_cast<CTitleTargetProperty>(index++), &m_nOut));
        EXPECT_EQ(Calls(), "IZelTitleServerMiscProperties::GetProperty(" + std::to_string(serverIndex) + ", out)");
    }
    EXPECT_EQ(m_nOut, kFirstOutput + 1);
    EXPECT_RESULT(target->GetTargetProperty(static_cast<CTitleTargetProperty>(index), &m_nOut), E_NOTIMPL);

    const auto region = As<IZelTitleRegionProperties>(m_pRegion);
    LONGLONG value = 0;
    EXPECT_RESULT(region->SetTitleRegionProperty(Sample<CZelTitleRegionProperty>(1), 1), E_INVALIDARG);
    EXPECT_RESULT(region->GetTitleRegionProperty(Sample<CZelTitleRegionProperty>(1), &value), E_INVALIDARG);
    EXPECT_OK(region->SetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource, -5'000'000'000));
    EXPECT_OK(region->GetTitleRegionProperty(ZelTitleRegionProperty_CustomDataSource, &value));
    EXPECT_EQ(value, Sample<LONGLONG>(kFirstOutput + 1));
    EXPECT_EQ(Calls(),
              "IZelTitleServerRegionProperties::SetTitleRegionProperty(0, -5000000000) "
              "IZelTitleServerRegionProperties::GetTitleRegionProperty(0, out)");
}

TEST_F(Forwarding, AsksForTheLanguagesOfACustomDataTypeByItsName) {
    const auto types = As<IZelTitleTargetCustomData2>(m_pTarget);
    const std::string typeName = "IZelTitleServerCustomDataTargetLng2::GetCustomDataTypeName(7, out)";
    EXPECT_OK(types->GetCustomDataLngsCount(7, &m_nOut));
    EXPECT_EQ(m_nOut, kFirstOutput + 1);
    EXPECT_EQ(Calls(), typeName + " IZelTitleServerCustomDataTargetLng2::GetCustomDataLngsCount(text102, out)");
    EXPECT_OK(types->GetCustomDataLngName(7, 3, m_bstrOut.Put()));
    EXPECT_TRUE(m_bstrOut == L"text103");
    EXPECT_EQ(Calls(E_ABORT), typeName + " IZelTitleServerCustomDataTargetLng2::GetCustomDataLngName(text102, 3, out)");

    EXPECT_RESULT(types->GetCustomDataLngsCount(7, &m_nOut), E_ABORT);
    EXPECT_EQ(Calls(), typeName);
}

TEST_F(Forwarding, SuppliesTheTargetsOwnHolderToACallbackRegistrationOnly) {
    GUID clsid = Sample<GUID>(9);
    EXPECT_OK(As<IZelTitleNamedRegionsCallbacks>(m_pTarget)->CreateRegionCallback(
        Bstr(L"Cam"), NamedRegionCallbackType_CustomData, &clsid, nullptr, nullptr, Bstr(L"x")));
    EXPECT_EQ(Calls(), "IZelTitleServerNamedRegions::CreateRegionCallback(Cam, 2, 9, holder, null, x)");
    EXPECT_OK(As<IZelTitleNamedRegions3>(m_pTarget)->KeepPictureAlive3(Bstr(L"Cam"), nullptr));
    EXPECT_EQ(Calls(), "IZelTitleServerNamedRegions::KeepPictureAlive3(Cam, null)");
}

TEST_F(Forwarding, KeepsBadArgumentsFromTheBoard) {
    CRegionInfo info{};
    std::array<double, 1> levels{};
    const auto region = As<IZelTitleRegionEx3>(m_pRegion);
    EXPECT_RESULT(m_pTarget->GetTargetParams(nullptr), E_POINTER);
    EXPECT_RESULT(As<IZelTitleSurface>(m_pTarget)->GetActiveRegionsList(0, nullptr, &m_nOut), E_POINTER);
    EXPECT_RESULT(As<IZelTitleSurface>(m_pTarget)->GetActiveRegionsList(0, &info, &m_nOut), E_INVALIDARG);
    EXPECT_RESULT(As<IZelTitleIOSettings>(m_pTarget)->SetRegionSoundInput(nullptr, -1, 0), E_INVALIDARG);
    EXPECT_RESULT(As<IZelTitlePreview>(m_pTarget)->GetSoundLevels(1, &m_nOut, &m_nOut, &m_nOut, nullptr), E_POINTER);
    EXPECT_RESULT(As<IZelTitleNamedRegions>(m_pTarget)->GetSoundRegionLevels(nullptr, 1, &m_nOut, &m_nOut, nullptr,
                                                                             levels.data()),
                  E_POINTER);
    EXPECT_RESULT(As<IZelTitleRegionSoundLng>(m_pRegion)->AddSound(1, 0, nullptr, nullptr, 0), E_POINTER);
    EXPECT_RESULT(As<IZelTitleRegionCustomData2>(m_pRegion)->AddCustomDataBSTR(0, 0, 0, nullptr), E_ACCESSDENIED);
    EXPECT_RESULT(region->SetParameters(ZelTRG_All, nullptr, &info), E_POINTER);
    EXPECT_RESULT(region->GetParameters(nullptr), E_POINTER);
    EXPECT_RESULT(region->GetShotBuff(4, 4, nullptr, nullptr, 0), E_POINTER);
    EXPECT_RESULT(region->ConfirmShotSize(0, 4, nullptr), E_POINTER);
    EXPECT_RESULT(region->ConfirmShotSizeEx(0, 4, nullptr), E_POINTER);
    EXPECT_RESULT(region->CheckIfShotSpaceAvailable(TitleShotDataType_BGRA, nullptr), E_POINTER);
    EXPECT_RESULT(region->AddShot(TitleShotDataType_BGRA, nullptr, 0, 0, nullptr, 0), E_POINTER);
    EXPECT_EQ(Calls(), "");

    EXPECT_OK(As<IZelTitleIOSettings>(m_pTarget)->SetRegionVideoInput(Bstr(L"Cam"), -1, 0));
    EXPECT_EQ(Calls(), "IZelTitleServerIOSettings::SetRegionVideoInput(Cam, -1, 0)");
}

TEST_F(Forwarding, EndsNoWaitWithTheNextShotAndForcesATypeOnlyOnceTheServerAgrees) {
    const Region region(m_pRegion.Get());
    const auto commit = [&] {
        return region.Commit(std::array<BYTE, 4>{}, {0, TitleShotDataType_BGRA, 0, 1, 1, 255, 1});
    };
    ASSERT_OK(region.As<IZelTitleRegionWaitShot>()->SetNoWaitShot(1));
    Calls();
    EXPECT_OK(commit());
    EXPECT_OK(commit());
    EXPECT_EQ(Calls(S_FALSE), "IZelTitleServerRegionWaitShot::SetNoWaitShot(0)");

    const auto background = region.As<IZelTitleRegionBackground>();
    EXPECT_RESULT(background->SetBackground(Bstr(L"Cam"), -3, 17, TitleShotDataType_UYVY), S_FALSE);
    EXPECT_OK(commit());
    EXPECT_EQ(Calls(), "IZelTitleServerRegion::SetBackground(Cam, -3, 17)");
    EXPECT_OK(background->SetBackground(Bstr(L"Cam"), -3, 17, TitleShotDataType_UYVY));
    EXPECT_RESULT(commit(), E_INVALIDARG);
}

TEST_F(Forwarding, ResetsAServerRegionThatIsReleasedOrLeftHalfMade) {
    m_pRegion.Release();
    EXPECT_EQ(Calls(E_ABORT), "IZelTitleServerRegion::ResetRegion()");
    EXPECT_RESULT(CreateRegion(m_pRegion), E_ABORT);
    EXPECT_FALSE(m_pRegion);
    EXPECT_EQ(Calls(), "IZelTitleServerRegionSoundLng::GetLngsCount(out) IZelTitleServerRegion::ResetRegion()");
    m_pTarget.Release();
    EXPECT_EQ(Calls(), "");
}

class ForwardingWithoutLanguages : public Forwarding {
protected:
    ForwardingWithoutLanguages() : Forwarding({"without languages"}) {}

    template <class Languages>
    void ExpectOneCommonLanguage(const Languages& languages) {
        m_nOut = 0;
        EXPECT_OK(languages->GetLngsCount(&m_nOut));
        EXPECT_EQ(m_nOut, 1);
        EXPECT_OK(languages->GetLngName(0, m_bstrOut.Put()));
        EXPECT_TRUE(m_bstrOut == L"Common");
        EXPECT_RESULT(languages->GetLngName(1, m_bstrOut.Put()), E_INVALIDARG);
    }
};

TEST_F(ForwardingWithoutLanguages, StandsInWithOneThatThePlainSoundInterfaceFeeds) {
    const auto target = As<IZelTitleSoundTargetLngM>(m_pTarget);
    const auto region = As<IZelTitleRegionSoundLng>(m_pRegion);
    ExpectOneCommonLanguage(target);
    ExpectOneCommonLanguage(region);
    CSoundTargetParamsM params{};
    EXPECT_RESULT(target->GetSoundLngParams(0, &params), E_NOINTERFACE);

    BYTE sample = 9;
    ULONG cb = 0;
    EXPECT_OK(region->SetSoundShot(0, 5));
    EXPECT_OK(region->AddSound(0, 1, &sample, &cb, 6));
    EXPECT_OK(region->AddSilence(0, 7));
    EXPECT_OK(region->GetSoundFreeSpace(0, &cb));
    EXPECT_RESULT(region->SetMute(0, 1), E_NOINTERFACE);
    EXPECT_EQ(Calls(),
              "IZelTitleServerRegionSound::SetSoundShot(5) IZelTitleServerRegionSound::AddSound(1, 9, out, 6) "
              "IZelTitleServerRegionSound::AddSilence(7) IZelTitleServerRegionSound::GetSoundFreeSpace(out)");
}

}  // namespace
}  // namespace zeltest
