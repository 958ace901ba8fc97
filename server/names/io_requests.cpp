/*
 * Puts each request about the inputs behind a name to the board's callbacks first and, where they
 * leave it open, answers it from the names and the sound format. A method wraps the board's result
 * in a CBoardAnswer and gives OrElse the work to do instead. The helpers at the end settle
 * requests for which a known name needs no more than a refusal or a zero, while WithSoundRecord
 * serves those that depend on which of a name's sounds is meant. Setting a sound input is the one
 * request here that may create a record.
 */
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
// Both the size of the buffer in ReadInputLevel and the limit given to GetLevels, so the two must
// stay the same.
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
    // The first input with the ID ends the search. With inputs 5, 7 and 9 and the ID 7, index 1
    // matches and index 2 is not asked about.
    for (LONG index = 0; index < count; ++index) {
        // Made anew at each turn, so that the name of an input that does not match is freed before
        // the next is asked for.
        zel::ZelComBSTR inputName;
        LONG inputId = 0;
        ZEL_RETURN_IF_FAILED(describe(*settings, index, inputName.Put(), &inputId));
        if (inputId == id) {
            return inputName.CopyTo(pInputName);
        }
    }
    return S_FALSE;
}

// The pointer is checked before the string is made, since Detach gives up ownership and the caller
// has to free what it receives.
HRESULT AnswerInputName(const SoundInput& input, BSTR* pInputName) {
    return pInputName != nullptr ? zel::Answer(pInputName, zel::ZelComBSTR(input.name).Detach()) : E_POINTER;
}

// The highest level over all channels and languages.
void ReadInputLevel(const CRegionSound& sound, LONG input, double& level, LONG& levelShot) {
    // Each language overwrites the buffer, and only the first `count` values are read, so what a
    // language with more values left behind is not taken for this one's. The maximum starts from
    // the `level` passed in, which the caller must have set: from 0, with 0.2 and 0.6 in one
    // language and 0.4 in the next, it ends at 0.6. The shot is that of the last language read.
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

// The return type is deduced, so this definition has to stand before the methods that call it.
auto CIoRequests::LookingUp(std::wstring_view name) const {
    return m_Names.LookingUp(m_Board.TargetLock(), name);
}

// The name may have the auxiliary prefix. Its record is not created.
template <class Work>
HRESULT CIoRequests::WithSoundRecord(const CBoardAnswer& board, BSTR name, Work work) const {
    // The record is found by the name without its prefix, and the index tells the work which of
    // the record's sounds was meant. By now the board has been asked, as its answer is an
    // argument.
    const SoundName sound(zel::TextOf(name));
    return board.OrElse(LookingUp(sound.name), [&](const CNameLookup& lookup) {
        const Record* record = m_Names.FindNamedRegion(lookup);
        return record != nullptr ? work(record->Snapshot(), sound.soundIndex) : zel::kNotFound;
    });
}

// Extended means that names whose first region is flagged as unlisted are included as well.
STDMETHODIMP CIoRequests::GetNamedRegionCountExt(LONG* pVal) {
    return CountNames(m_Board, m_Names, NameList::kExtended, pVal);
}

STDMETHODIMP CIoRequests::GetNamedRegionsListExt(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) {
    return ListNames(m_Board, m_Names, NameList::kExtended, MaxRegionCount, pNames, RegionsCount);
}

STDMETHODIMP CIoRequests::GetRegionStatsExt(BSTR Name, ULONG* pOptions, ULONG* pIOState) {
    // Checked before the board is asked, as the fallback below writes through both pointers
    // directly.
    if (zel::AnyNull(pOptions, pIOState)) {
        return E_POINTER;
    }
    return WithSoundRecord(m_Board.Ask(&Settings::GetRegionStatsExt, Name, pOptions, pIOState), Name,
                           [&](const SourceSnapshot& source, int soundIndex) {
                               // The auxiliary sound has no picture of its own, so its options
                               // lose the two video bits and keep the rest: video and sound
                               // together are reported as sound alone.
                               const ULONG withheld =
                                   soundIndex == 0 ? 0 : NamedRegionOptins_Video_m | NamedRegionOptins_VideoPreview_m;
                               *pOptions = source.m_nOptions & ~withheld;
                               *pIOState = 0;
                               return S_OK;
                           });
}

STDMETHODIMP CIoRequests::SetGenlockRegion(BSTR Name) {
    return RefuseKnownName(m_Board.Ask(&Settings::SetGenlockRegion, Name), Name);
}

STDMETHODIMP CIoRequests::GetGenlockRegion(BSTR* pName) {
    // Without a genlock on the board the answer is a null name, and no record is needed for it.
    return m_Board.Ask(&Settings::GetGenlockRegion, pName).OrElse([&] { return zel::Answer(pName, nullptr); });
}

// A known name has zero video inputs of the target's, which agrees with GetRegionVideoInputInfo
// refusing whatever index it is given.
STDMETHODIMP CIoRequests::GetRegionVideoInputsCount(BSTR Name, LONG* pVal) {
    return AnswerZeroForKnownName(m_Board.Ask(&Settings::GetRegionVideoInputsCount, Name, pVal), Name, pVal);
}

STDMETHODIMP CIoRequests::GetRegionVideoInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID) {
    return RefuseKnownName(m_Board.Ask(&Settings::GetRegionVideoInputInfo, Name, Index, pInputName, pInputID), Name);
}

STDMETHODIMP CIoRequests::GetRegionSoundInputsCount(BSTR Name, LONG* pVal) {
    return WithSoundRecord(m_Board.Ask(&Settings::GetRegionSoundInputsCount, Name, pVal), Name,
                           [&](const SourceSnapshot& /*source*/, int /*soundIndex*/) {
                               // The inputs come from the sound format, so the count is the same
                               // for each known name and for both of its sounds.
                               return zel::Answer(pVal, m_SoundFormat.Inputs().size());
                           });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID,
                                                  LONG* pVideoInputID) {
    const auto describeInput = [&](const SourceSnapshot& /*source*/, int /*soundIndex*/) {
        const auto inputs = m_SoundFormat.Inputs();
        // With four inputs, index 3 is the last; 4 and -1 are refused. std::ssize is signed, so a
        // negative index is not turned into a large one by the comparison.
        if (Index < 0 || Index >= std::ssize(inputs)) {
            return E_INVALIDARG;
        }
        // The name comes last because it is the answer that allocates: if an ID cannot be
        // answered, no string has been handed out that the caller would have to free.
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pInputID, inputs[Index].id));
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pVideoInputID, kNoVideoInput));
        return AnswerInputName(inputs[Index], pInputName);
    };
    return WithSoundRecord(
        m_Board.Ask(&Settings::GetRegionSoundInputInfo, Name, Index, pInputName, pInputID, pVideoInputID), Name,
        describeInput);
}

STDMETHODIMP CIoRequests::GetRegionVideoInput(BSTR Name, LONG* pID) {
    return RefuseKnownName(m_Board.Ask(&Settings::GetRegionVideoInput, Name, pID), Name);
}

STDMETHODIMP CIoRequests::SetRegionVideoInput(BSTR Name, LONG ID, LONG AtGlobalShot) {
    // A shot of 1 or more is a global shot; 0 or less counts from now, with the sign turned round.
    // It is converted before the board is asked, so the board receives a global shot in both
    // cases.
    const LONG atShot = AtGlobalShot < 1 ? ShotsFromNow(AtGlobalShot) : AtGlobalShot;
    return RefuseKnownName(m_Board.Ask(&Settings::SetRegionVideoInput, Name, ID, atShot), Name);
}

STDMETHODIMP CIoRequests::GetMaxSwitchVideoInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) {
    return RefuseKnownName(m_Board.Ask(&Settings::GetMaxSwitchVideoInputDelay, Name, IDFrom, IDTo, pDelayInMS), Name);
}

STDMETHODIMP CIoRequests::GetRegionSoundInput(BSTR Name, LONG* pID) {
    return WithSoundRecord(m_Board.Ask(&Settings::GetRegionSoundInput, Name, pID), Name,
                           [&](const SourceSnapshot& source, int soundIndex) {
                               // The main and the auxiliary sound each have their own entry, so
                               // they may use different inputs.
                               return zel::Answer(pID, source.m_nSoundInput[soundIndex]);
                           });
}

STDMETHODIMP CIoRequests::SetRegionSoundInput(BSTR Name, LONG ID, LONG AtGlobalShot) {
    // Converted once, so that the board and the record are given the same shot.
    const LONG atShot = AtGlobalShot < 1 ? ShotsFromNow(AtGlobalShot) : AtGlobalShot;
    const SoundName sound(zel::TextOf(Name));
    return m_Board.Ask(&Settings::SetRegionSoundInput, Name, ID, atShot)
        .OrElse(LookingUp(sound.name), [&](const CNameLookup& name) {
            // Checked before the record is looked for, so that an unknown ID does not leave a new
            // record behind.
            if (m_SoundFormat.FindInput(ID) == nullptr) {
                return E_INVALIDARG;
            }
            // Unlike the reading methods, this one makes the record if there is none, so an input
            // can be chosen for a name that has no record yet.
            Record* record = m_Names.FindOrCreateNamedRegion(name);
            return record != nullptr ? record->Saved().SetSoundInput(sound.soundIndex, ID, atShot) : zel::kNotFound;
        });
}

STDMETHODIMP CIoRequests::GetMaxSwitchSoundInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) {
    return AnswerZeroForKnownName(m_Board.Ask(&Settings::GetMaxSwitchSoundInputDelay, Name, IDFrom, IDTo, pDelayInMS),
                                  Name, pDelayInMS);
}

STDMETHODIMP CIoRequests::GetRegionVideoInputName(BSTR Name, LONG ID, BSTR* pInputName) {
    const HRESULT fromBoard = FindBoardInputName(m_Board, &Settings::GetRegionVideoInputsCount, Name, ID, pInputName,
                                                 [&](Settings& settings, LONG index, BSTR* pName, LONG* pId) {
                                                     return settings.GetRegionVideoInputInfo(Name, index, pName, pId);
                                                 });
    // The result of the whole search is wrapped like that of a single call, so that the usual
    // refusal can follow it.
    return RefuseKnownName(m_Board.Answered(fromBoard), Name);
}

STDMETHODIMP CIoRequests::GetRegionSoundInputName(BSTR Name, LONG ID, BSTR* pInputName) {
    const HRESULT fromBoard =
        FindBoardInputName(m_Board, &Settings::GetRegionSoundInputsCount, Name, ID, pInputName,
                           [&](Settings& settings, LONG index, BSTR* pName, LONG* pId) {
                               // The board's method also reports a video input, which the search
                               // has no use for.
                               LONG videoInput = 0;
                               return settings.GetRegionSoundInputInfo(Name, index, pName, pId, &videoInput);
                           });
    // The target's sound inputs do not depend on the name, so it is not looked up: a name without
    // a record still gets the input's name, and only an unknown ID is refused.
    return m_Board.Answered(fromBoard).OrElse([&] {
        const SoundInput* input = m_SoundFormat.FindInput(ID);
        return input != nullptr ? AnswerInputName(*input, pInputName) : E_INVALIDARG;
    });
}

STDMETHODIMP CIoRequests::GetRegionSoundInputLevel(BSTR Name, LONG SoundInputID, double* pInputLevel,
                                                   LONG* pLevelShot) {
    return m_Board.Ask(&Levels::GetRegionSoundInputLevel, Name, SoundInputID, pInputLevel, pLevelShot)
        .OrElse(LookingUp(SoundName(zel::TextOf(Name)).name), [&](const CNameLookup& name) {
            // Answered before the checks, so that a refusal leaves zero behind, and so that
            // ReadInputLevel has a value to start its maximum from.
            ZEL_RETURN_IF_NOT_OK(zel::Answer(pInputLevel, 0.0));
            if (m_SoundFormat.FindInput(SoundInputID) == nullptr) {
                return E_INVALIDARG;
            }
            // A name without a source counts as silent, not as an error: the level stays 0.
            CRegion* source = m_Names.FindSourceOfName(name);
            if (source == nullptr) {
                return S_OK;
            }
            // Stays 0 if the sound has no channels to read.
            LONG shot = 0;
            source->WithSound(
                [&](const CRegionSound& sound) { ReadInputLevel(sound, SoundInputID, *pInputLevel, shot); });
            return zel::Answer(pLevelShot, shot);
        });
}

// For the defaults' interface too, it is the board's levels callback that is asked.
STDMETHODIMP CIoRequests::GetRegionSoundInputDefaultID(BSTR Name, LONG* pSoundInputID) {
    // The default is the same for whatever name is given, so no record is looked for.
    return m_Board.Ask(&Levels::GetRegionSoundInputDefaultID, Name, pSoundInputID).OrElse([&] {
        return zel::Answer(pSoundInputID, kAllChannelsInput);
    });
}

STDMETHODIMP CIoRequests::GetRegionVideoInputDefaultID(BSTR Name, LONG* pVideoInputID) {
    return RefuseKnownName(m_Board.Ask(&Defaults::GetRegionVideoInputDefaultID, Name, pVideoInputID), Name);
}

STDMETHODIMP CIoRequests::GetRegionSoundDefaults(BSTR Name, LONG* pbMute, double* pVolume) {
    return m_Board.Ask(&Defaults::GetRegionSoundDefaults, Name, pbMute, pVolume).OrElse([&] {
        // Not muted, at a volume of 1.0, whether or not the name has a record.
        ZEL_RETURN_IF_NOT_OK(zel::Answer(pbMute, 0));
        return zel::Answer(pVolume, 1.0);
    });
}

// Tells two failures apart for things the target cannot do: E_INVALIDARG when the name has a
// record, kNotFound when it has none. The record is only looked for, never created.
HRESULT CIoRequests::RefuseKnownName(const CBoardAnswer& board, BSTR name) const {
    return board.OrElse(LookingUp(zel::TextOf(name)), [&](const CNameLookup& lookup) {
        return m_Names.FindNamedRegion(lookup) != nullptr ? E_INVALIDARG : zel::kNotFound;
    });
}

// As RefuseKnownName, but where zero is a true answer for a known name, such as a count or a
// delay.
HRESULT CIoRequests::AnswerZeroForKnownName(const CBoardAnswer& board, BSTR name, LONG* pValue) const {
    return board.OrElse(LookingUp(zel::TextOf(name)), [&](const CNameLookup& lookup) {
        return m_Names.FindNamedRegion(lookup) != nullptr ? zel::Answer(pValue, 0) : zel::kNotFound;
    });
}

// The argument is zero or negative, so subtracting it moves forward: at global shot 100, -5 gives
// 105 and 0 gives 100.
LONG CIoRequests::ShotsFromNow(LONG negatedShots) const {
    return static_cast<LONG>(m_Clock.GlobalShot() - negatedShots);
}

}  // namespace zeltv
