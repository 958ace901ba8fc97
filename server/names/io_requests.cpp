#include "server/names/io_requests.h"

#include <algorithm>
#include <array>

#include "server/names/name_lists.h"
#include "server/names/region_name.h"

namespace zeltv {
namespace {

using Settings = IZelTitleServerIOSettingsCallback;
using Levels = IZelTitleServerIOLevelsCallback;
using Defaults = IZelTitleServerDefaultsCallback;
using Record = CNamedRegionSavedState;

constexpr LONG kNoVideoInput = -1;
constexpr LONG kMaxInputChannels = 1024;

// The board has no call for an input's name, so its inputs are gone through. S_FALSE when it has none with that ID.
template <class Describe>
HRESULT FindBoardInputName(const CBoardCallbacks& board, decltype(&Settings::GetRegionVideoInputsCount) countInputs,
                           BSTR name, LONG id, BSTR* pInputName, Describe describe) {
    const auto settings = board.Get<Settings>();
    if (!settings) {
        return S_FALSE;
    }
    LONG count = 0;
    ZEL_RETURN_IF_NOT_OK((*settings.*countInputs)(name, &count));
    for (LONG index = 0; index < count; ++index) {
        zel::ZelComBSTR inputName;
        LONG inputId = 0;
        ZEL_RETURN_IF_FAILED(describe(*settings, index, inputName.Put(), &inputId));
        if (inputId == id) {
            return inputName.CopyTo(pInputName);
        }
    }
    return S_FALSE;
}

HRESULT AnswerInputName(const SoundInput& input, BSTR* pInputName) {
    return pInputName != nullptr ? zel::Answer(pInputName, zel::ZelComBSTR(input.name).Detach()) : E_POINTER;
}

// The highest level over all channels and languages.
void ReadInputLevel(const CRegionSound& sound, LONG input, double& level, LONG& levelShot) {
    std::array<double, kMaxInputChannels> levels{};
    for (LONG language = 0; language < sound.ChannelCount(); ++language) {
        LONG count = 0;
        LONG channels = 0;
        sound.Channel(language)->GetLevels(kMaxInputChannels, &count, &channels, &levelShot, levels.data(), input);
        for (const double channelLevel : std::span(levels).first(count)) {
            level = std::max(level, channelLevel);
        }
    }
}

}  // namespace

// The name may have the auxiliary prefix. Its record is not created.
template <class Work>
HRESULT CIoRequests::WithSoundRecord(BSTR name, Work work) const {
    const SoundName sound(zel::TextOf(name));
    const Record* record = m_Names.FindNamedRegion(sound.name);
    return record != nullptr ? work(record->Snapshot(), sound.soundIndex) : zel::kNotFound;
}

STDMETHODIMP CIoRequests::GetNamedRegionCountExt(LONG* pVal) {
    return CountNames(m_Board, m_Names, NameList::kExtended, pVal);
}

STDMETHODIMP CIoRequests::GetNamedRegionsListExt(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) {
    return ListNames(m_Board, m_Names, NameList::kExtended, MaxRegionCount, pNames, RegionsCount);
}

STDMETHODIMP CIoRequests::GetRegionStatsExt(BSTR Name, ULONG* pOptions, ULONG* pIOState) {
    if (zel::AnyNull(pOptions, pIOState)) {
        return E_POINTER;
    }
    return m_Board.Ask(&Settings::GetRegionStatsExt, Name, pOptions, pIOState).OrElse([&] {
        return WithSoundRecord(Name, [&](const SourceSnapshot& source, int soundIndex) {
            const ULONG withheld = soundIndex == 0 ? 0 : NamedRegionOptins_Video_m | NamedRegionOptins_VideoPreview_m;
            *pOptions = source.m_nOptions & ~withheld;
            *pIOState = 0;
            return S_OK;
        });
    });
}

STDMETHODIMP CIoRequests::SetGenlockRegion(BSTR Name) {
    return m_Board.Ask(&Settings::SetGenlockRegion, Name).OrElse([&] { return RefuseKnownName(Name); });
}

STDMETHODIMP CIoRequests::GetGenlockRegion(BSTR* pName) {
    return m_Board.Ask(&Settings::GetGenlockRegion, pName).OrElse([&] { return zel::Answer(pName, nullptr); });
}

STDMETHODIMP CIoRequests::GetRegionVideoInputsCount(BSTR Name, LONG* pVal) {
    return m_Board.Ask(&Settings::GetRegionVideoInputsCount, Name, pVal).OrElse([&] {
        return AnswerZeroForKnownName(Name, pVal);
    });
}

STDMETHODIMP CIoRequests::GetRegionVideoInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID) {
    return m_Board.Ask(&Settings::GetRegionVideoInputInfo, Name, Index, pInputName, pInputID).OrElse([&] {
        return RefuseKnownName(Name);
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputsCount(BSTR Name, LONG* pVal) {
    return m_Board.Ask(&Settings::GetRegionSoundInputsCount, Name, pVal).OrElse([&] {
        return WithSoundRecord(Name, [&](const SourceSnapshot& /*source*/, int /*soundIndex*/) {
            return zel::Answer(pVal, m_SoundFormat.Inputs().size());
        });
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID,
                                                  LONG* pVideoInputID) {
    const auto describeInput = [&](const SourceSnapshot& /*source*/, int /*soundIndex*/) {
        const auto inputs = m_SoundFormat.Inputs();
        if (Index < 0 || Index >= std::ssize(inputs)) {
            return E_INVALIDARG;
        }
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pInputID, inputs[Index].id));
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pVideoInputID, kNoVideoInput));
        return AnswerInputName(inputs[Index], pInputName);
    };
    return m_Board.Ask(&Settings::GetRegionSoundInputInfo, Name, Index, pInputName, pInputID, pVideoInputID)
        .OrElse([&] { return WithSoundRecord(Name, describeInput); });
}

STDMETHODIMP CIoRequests::GetRegionVideoInput(BSTR Name, LONG* pID) {
    return m_Board.Ask(&Settings::GetRegionVideoInput, Name, pID).OrElse([&] { return RefuseKnownName(Name); });
}

STDMETHODIMP CIoRequests::SetRegionVideoInput(BSTR Name, LONG ID, LONG AtGlobalShot) {
    const LONG atShot = AtGlobalShot < 1 ? ShotsFromNow(AtGlobalShot) : AtGlobalShot;
    return m_Board.Ask(&Settings::SetRegionVideoInput, Name, ID, atShot).OrElse([&] { return RefuseKnownName(Name); });
}

STDMETHODIMP CIoRequests::GetMaxSwitchVideoInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) {
    return m_Board.Ask(&Settings::GetMaxSwitchVideoInputDelay, Name, IDFrom, IDTo, pDelayInMS).OrElse([&] {
        return RefuseKnownName(Name);
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundInput(BSTR Name, LONG* pID) {
    return m_Board.Ask(&Settings::GetRegionSoundInput, Name, pID).OrElse([&] {
        return WithSoundRecord(Name, [&](const SourceSnapshot& source, int soundIndex) {
            return zel::Answer(pID, source.m_nSoundInput[soundIndex]);
        });
    });
}

STDMETHODIMP CIoRequests::SetRegionSoundInput(BSTR Name, LONG ID, LONG AtGlobalShot) {
    const LONG atShot = AtGlobalShot < 1 ? ShotsFromNow(AtGlobalShot) : AtGlobalShot;
    return m_Board.Ask(&Settings::SetRegionSoundInput, Name, ID, atShot).OrElse([&] {
        if (m_SoundFormat.FindInput(ID) == nullptr) {
            return E_INVALIDARG;
        }
        const SoundName sound(zel::TextOf(Name));
        Record* record = m_Names.FindOrCreateNamedRegion(sound.name);
        return record != nullptr ? record->Saved().SetSoundInput(sound.soundIndex, ID, atShot) : zel::kNotFound;
    });
}

STDMETHODIMP CIoRequests::GetMaxSwitchSoundInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) {
    return m_Board.Ask(&Settings::GetMaxSwitchSoundInputDelay, Name, IDFrom, IDTo, pDelayInMS).OrElse([&] {
        return AnswerZeroForKnownName(Name, pDelayInMS);
    });
}

STDMETHODIMP CIoRequests::GetRegionVideoInputName(BSTR Name, LONG ID, BSTR* pInputName) {
    const HRESULT fromBoard = FindBoardInputName(m_Board, &Settings::GetRegionVideoInputsCount, Name, ID, pInputName,
                                                 [&](Settings& settings, LONG index, BSTR* pName, LONG* pId) {
                                                     return settings.GetRegionVideoInputInfo(Name, index, pName, pId);
                                                 });
    return m_Board.Answered(fromBoard).OrElse([&] { return RefuseKnownName(Name); });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputName(BSTR Name, LONG ID, BSTR* pInputName) {
    const HRESULT fromBoard =
        FindBoardInputName(m_Board, &Settings::GetRegionSoundInputsCount, Name, ID, pInputName,
                           [&](Settings& settings, LONG index, BSTR* pName, LONG* pId) {
                               LONG videoInput = 0;
                               return settings.GetRegionSoundInputInfo(Name, index, pName, pId, &videoInput);
                           });
    return m_Board.Answered(fromBoard).OrElse([&] {
        const SoundInput* input = m_SoundFormat.FindInput(ID);
        return input != nullptr ? AnswerInputName(*input, pInputName) : E_INVALIDARG;
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputLevel(BSTR Name, LONG SoundInputID, double* pInputLevel,
                                                   LONG* pLevelShot) {
    return m_Board.Ask(&Levels::GetRegionSoundInputLevel, Name, SoundInputID, pInputLevel, pLevelShot).OrElse([&] {
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pInputLevel, 0.0));
        if (m_SoundFormat.FindInput(SoundInputID) == nullptr) {
            return E_INVALIDARG;
        }
        CRegion* source = m_Names.FindSourceOfName(Name);
        if (source == nullptr) {
            return S_OK;
        }
        LONG shot = 0;
        source->WithSound([&](const CRegionSound& sound) { ReadInputLevel(sound, SoundInputID, *pInputLevel, shot); });
        return zel::Answer(pLevelShot, shot);
    });
}

// For the defaults' interface too, it is the board's levels callback that is asked.
STDMETHODIMP CIoRequests::GetRegionSoundInputDefaultID(BSTR Name, LONG* pSoundInputID) {
    return m_Board.Ask(&Levels::GetRegionSoundInputDefaultID, Name, pSoundInputID).OrElse([&] {
        return zel::Answer(pSoundInputID, kAllChannelsInput);
    });
}

STDMETHODIMP CIoRequests::GetRegionVideoInputDefaultID(BSTR Name, LONG* pVideoInputID) {
    return m_Board.Ask(&Defaults::GetRegionVideoInputDefaultID, Name, pVideoInputID).OrElse([&] {
        return RefuseKnownName(Name);
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundDefaults(BSTR Name, LONG* pbMute, double* pVolume) {
    return m_Board.Ask(&Defaults::GetRegionSoundDefaults, Name, pbMute, pVolume).OrElse([&] {
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pbMute, 0));
        return zel::Answer(pVolume, 1.0);
    });
}

HRESULT CIoRequests::RefuseKnownName(BSTR name) const {
    return m_Names.FindNamedRegion(zel::TextOf(name)) != nullptr ? E_INVALIDARG : zel::kNotFound;
}

HRESULT CIoRequests::AnswerZeroForKnownName(BSTR name, LONG* pValue) const {
    return m_Names.FindNamedRegion(zel::TextOf(name)) != nullptr ? zel::Answer(pValue, 0) : zel::kNotFound;
}

LONG CIoRequests::ShotsFromNow(LONG negatedShots) const {
    return static_cast<LONG>(m_Clock.GlobalShot() - negatedShots);
}

}  // namespace zeltv
