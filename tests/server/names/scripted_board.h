/*
 * Stands in for the owner of a board: it takes the board's callback calls, writes them down as
 * text and replies as told. Most methods go straight to Note, which records the call, runs the
 * test's hook and then returns the set answer. Some fill their outputs from the public fields
 * first, so a test sets those fields before it provokes the call and reads calls afterwards.
 * Outputs that have no such field stay as the caller left them, even when the answer is S_OK.
 */
#pragma once

#include <functional>
#include <sstream>

#include "tests/server/names/name_scene.h"

namespace zeltest {

// A call with its arguments: strings by their text, other pointers by their address.
template <class... Arguments>
std::wstring DescribeCall(const char* method, BSTR name, Arguments... arguments) {
    std::wostringstream text;
    // SetVolume for "Cam" with 0.5 becomes "SetVolume Cam 0.5". A wide stream has no text form for
    // BYTE*, so a buffer prints as its address and its bytes are not read.
    text << method << ' ' << zel::TextOf(name);
    ((text << ' ' << arguments), ...);
    return text.str();
}

// The board's callbacks. They note each call and give the answer that the test has set.
class CScriptedBoard : public zel::ZelComObjectRoot<CScriptedBoard, &zel::CLINFO_NULL>,
                       public IZelTitleHardRegionsCallback,
                       public IZelTitleServerIOSettingsCallback,
                       public IZelTitleServerIOLevelsCallback,
                       public IZelTitleServerDefaultsCallback,
                       public IZelTitleServerTargetWatchDogCallback,
                       public IZelExternalCaptureObjectNameCallback {
public:
    struct Interfaces {
        static bool Find(CScriptedBoard& board, REFIID riid, void** ppv);
    };

    // It offers every callback unless one is named.
    static zel::ObjectPtr<CScriptedBoard> AttachTo(const Board& board, std::optional<IID> only = {});

    // Note reads it after onCall has run, so the hook can still change the result of the call in
    // progress.
    HRESULT answer = S_OK;
    // One line for each noted call, in order of arrival. GetNamedRegionCount, GetNamedRegionsList
    // and GetExternalCaptureObjectName add none.
    Texts calls;
    // Runs inside the callback, when the call is already the last entry of calls. Left empty, it
    // is skipped.
    std::function<void()> onCall;
    // GetNamedRegionCount gives its size, and GetNamedRegionsList hands out its first entries in
    // this order.
    Texts ownNames;
    std::vector<LONG> inputIds;  // For video and sound alike. Input 7 is called "Input 7".
    CNamedRegionStats stats{};

    STDMETHODIMP GetNamedRegionCount(LONG* pVal) override;
    STDMETHODIMP GetNamedRegionsList(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) override;
    // The buffer is left unwritten; only its address is noted.
    STDMETHODIMP GetPreviewRegionShot(BSTR Name, LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb,
                                      BYTE* Buff) override {
        return Note(__func__, Name, dx, dy, DataType, cb, Buff);
    }
    STDMETHODIMP GetSoundRegionLevels(BSTR Name, LONG Max, LONG* pCount, LONG* pChannels, LONG* pShot,
                                      double* pLevels) override {
        return Note(__func__, Name, Max, pCount, pChannels, pShot, pLevels);
    }
    // The copy is made before Note runs, so it happens under a failing answer too, and a change
    // that onCall makes to stats shows only in the next call.
    STDMETHODIMP GetRegionStats(BSTR Name, CNamedRegionStats* Stats) override {
        *Stats = stats;
        return Note(__func__, Name, Stats);
    }
    STDMETHODIMP AnimateRegionAlfa(BSTR Name, LONG To, LONGLONG FromShot, LONGLONG ToShot) override {
        return Note(__func__, Name, To, FromShot, ToShot);
    }
    STDMETHODIMP AnimateRegionVolume(BSTR Name, double To, LONGLONG FromShot, LONGLONG ToShot) override {
        return Note(__func__, Name, To, FromShot, ToShot);
    }
    STDMETHODIMP SetAlfa(BSTR Name, LONG Alfa) override { return Note(__func__, Name, Alfa); }
    STDMETHODIMP SetMute(BSTR Name, LONG Mute) override { return Note(__func__, Name, Mute); }
    STDMETHODIMP SetVolume(BSTR Name, double Volume) override { return Note(__func__, Name, Volume); }

    STDMETHODIMP GetRegionStatsExt(BSTR Name, ULONG* pOptions, ULONG* pIOState) override {
        return Note(__func__, Name, pOptions, pIOState);
    }
    STDMETHODIMP SetGenlockRegion(BSTR Name) override { return Note(__func__, Name); }
    // There is no region to name here, so Note gets null in its place, and pName is noted but not
    // set.
    STDMETHODIMP GetGenlockRegion(BSTR* pName) override { return Note(__func__, nullptr, pName); }
    // __func__ is passed from here so that the line in calls carries the interface method's name
    // and not that of the shared helper.
    STDMETHODIMP GetRegionVideoInputsCount(BSTR Name, LONG* pVal) override { return CountInputs(__func__, Name, pVal); }
    STDMETHODIMP GetRegionVideoInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pID) override {
        DescribeInput(Index, pInputName, pID);
        return Note(__func__, Name, Index, pInputName, pID);
    }
    STDMETHODIMP GetRegionSoundInputsCount(BSTR Name, LONG* pVal) override { return CountInputs(__func__, Name, pVal); }
    // The ids are those of the video inputs. pVideoID is noted but not set.
    STDMETHODIMP GetRegionSoundInputInfo(BSTR Name, LONG Index, BSTR* pInputName, LONG* pID, LONG* pVideoID) override {
        DescribeInput(Index, pInputName, pID);
        return Note(__func__, Name, Index, pInputName, pID, pVideoID);
    }
    STDMETHODIMP GetRegionVideoInput(BSTR Name, LONG* pID) override { return Note(__func__, Name, pID); }
    STDMETHODIMP SetRegionVideoInput(BSTR Name, LONG ID, LONG Shot) override { return Note(__func__, Name, ID, Shot); }
    STDMETHODIMP GetMaxSwitchVideoInputDelay(BSTR Name, LONG From, LONG To, LONG* pDelay) override {
        return Note(__func__, Name, From, To, pDelay);
    }
    STDMETHODIMP GetRegionSoundInput(BSTR Name, LONG* pID) override { return Note(__func__, Name, pID); }
    STDMETHODIMP SetRegionSoundInput(BSTR Name, LONG ID, LONG Shot) override { return Note(__func__, Name, ID, Shot); }
    STDMETHODIMP GetMaxSwitchSoundInputDelay(BSTR Name, LONG From, LONG To, LONG* pDelay) override {
        return Note(__func__, Name, From, To, pDelay);
    }

    STDMETHODIMP GetRegionSoundInputLevel(BSTR Name, LONG ID, double* pLevel, LONG* pShot) override {
        return Note(__func__, Name, ID, pLevel, pShot);
    }
    STDMETHODIMP GetRegionSoundInputDefaultID(BSTR Name, LONG* pID) override { return Note(__func__, Name, pID); }
    STDMETHODIMP GetRegionVideoInputDefaultID(BSTR Name, LONG* pID) override { return Note(__func__, Name, pID); }
    STDMETHODIMP GetRegionSoundDefaults(BSTR Name, LONG* pMute, double* pVolume) override {
        return Note(__func__, Name, pMute, pVolume);
    }

    STDMETHODIMP SetWatchDogTimeout(LONG TimeoutMs) override { return Note(__func__, nullptr, TimeoutMs); }
    STDMETHODIMP GetWatchDogStatus(ZelTitleTargetWatchDogState* pStatus) override {
        return Note(__func__, nullptr, pStatus);
    }

    // The object behind "Cam" is called "Grabber of Cam".
    STDMETHODIMP GetExternalCaptureObjectName(BSTR Name, BSTR* pObjectName) override;

private:
    // The common end of the noted calls. The order matters: record first, then the hook, then the
    // answer.
    template <class... Arguments>
    HRESULT Note(const char* method, BSTR name, Arguments... arguments) {
        calls.push_back(DescribeCall(method, name, arguments...));
        // Calling an empty std::function would throw, and this runs inside a COM method.
        if (onCall) {
            onCall();
        }
        return answer;
    }

    // Sets the count whatever the answer is, then notes the call under the method name it is
    // given.
    HRESULT CountInputs(const char* method, BSTR name, LONG* pCount);
    void DescribeInput(LONG index, BSTR* pName, LONG* pId) const;

    // Empty means that all the listed interfaces are offered. AttachTo sets it before the board
    // sees the object.
    std::optional<IID> m_Only;
};

}  // namespace zeltest
