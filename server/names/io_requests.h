#pragma once

#include "server/names/name_registry.h"
#include "server/target/board_callbacks.h"

namespace zeltv {

// The target's methods about the inputs behind a name. The board is asked first, without the target's lock. By itself
// the target knows no video input and no genlock, only the ways of laying a region's sound on its channels.
class CIoRequests : public IZelTitleServerIOSettings, public IZelTitleServerIOLevels, public IZelTitleServerDefaults {
public:
    CIoRequests(const CBoardCallbacks& board, CNameRegistry& names, const CSoundFormat& soundFormat,
                const CShotClock& clock)
        : m_Board(board), m_Names(names), m_SoundFormat(soundFormat), m_Clock(clock) {}

    STDMETHODIMP GetNamedRegionCountExt(LONG* pVal) override;
    STDMETHODIMP GetNamedRegionsListExt(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) override;
    STDMETHODIMP GetRegionStatsExt(BSTR Name, ULONG* pOptions, ULONG* pIOState) override;
    STDMETHODIMP SetGenlockRegion(BSTR Name) override;
    STDMETHODIMP GetGenlockRegion(BSTR* pName) override;
    STDMETHODIMP GetRegionVideoInputsCount(BSTR Name, LONG* pVal) override;
    STDMETHODIMP GetRegionVideoInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID) override;
    STDMETHODIMP GetRegionSoundInputsCount(BSTR Name, LONG* pVal) override;
    STDMETHODIMP GetRegionSoundInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pInputID,
                                         LONG* pVideoInputID) override;
    STDMETHODIMP GetRegionVideoInput(BSTR Name, LONG* pID) override;
    STDMETHODIMP SetRegionVideoInput(BSTR Name, LONG ID, LONG AtGlobalShot) override;
    STDMETHODIMP GetMaxSwitchVideoInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) override;
    STDMETHODIMP GetRegionSoundInput(BSTR Name, LONG* pID) override;
    STDMETHODIMP SetRegionSoundInput(BSTR Name, LONG ID, LONG AtGlobalShot) override;
    STDMETHODIMP GetMaxSwitchSoundInputDelay(BSTR Name, LONG IDFrom, LONG IDTo, LONG* pDelayInMS) override;
    STDMETHODIMP GetRegionVideoInputName(BSTR Name, LONG ID, BSTR* pInputName) override;
    STDMETHODIMP GetRegionSoundInputName(BSTR Name, LONG ID, BSTR* pInputName) override;

    STDMETHODIMP GetRegionSoundInputLevel(BSTR Name, LONG SoundInputID, double* pInputLevel, LONG* pLevelShot) override;
    STDMETHODIMP GetRegionSoundInputDefaultID(BSTR Name, LONG* pSoundInputID) override;

    STDMETHODIMP GetRegionVideoInputDefaultID(BSTR Name, LONG* pVideoInputID) override;
    STDMETHODIMP GetRegionSoundDefaults(BSTR Name, LONG* pbMute, double* pVolume) override;

private:
    // Unless the board has answered, the target answers from the record of the name, under its lock. The name is
    // looked up before the lock is taken.
    auto LookingUp(std::wstring_view name) const;
    template <class Work>
    HRESULT WithSoundRecord(const CBoardAnswer& board, BSTR name, Work work) const;
    HRESULT RefuseKnownName(const CBoardAnswer& board, BSTR name) const;
    HRESULT AnswerZeroForKnownName(const CBoardAnswer& board, BSTR name, LONG* pValue) const;
    LONG ShotsFromNow(LONG negatedShots) const;

    const CBoardCallbacks& m_Board;
    CNameRegistry& m_Names;
    const CSoundFormat& m_SoundFormat;
    const CShotClock& m_Clock;
};

}  // namespace zeltv
