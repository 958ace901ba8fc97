/*
 * Declares the object that turns COM calls naming a region into work on the name registry. It
 * keeps no state of its own between calls: its fields are references to parts of the target, and
 * what a request saves lives in the registry's records. The private templates form the common
 * route, from lookup through lock to record, and since only this class can call them, their bodies
 * can stay in the source file.
 */
#pragma once

#include <mutex>

#include "framework/git_wrapper.h"
#include "server/names/name_registry.h"
#include "server/sound/sound_blocks.h"
#include "server/target/board_callbacks.h"
#include "server/target/connections.h"

namespace zeltv {

// The target's methods that address regions by name. Where the board may serve a name itself it is asked first, without
// the target's lock; the target's own answers run under it.
class CNamedRegionRequests : public IZelTitleServerNamedRegions,
                             public IZelTitleServerNamedRegions2,
                             public IZelTitleServerNamedRegions3,
                             public IZelTitleServerSetCaptureCallback {
public:
    // The arguments are kept by reference, so they must all outlive this object. The lock comes
    // from the board callbacks, so no second mutex guards the names.
    CNamedRegionRequests(const CBoardCallbacks& board, CNameRegistry& names, CConnections& connections,
                         const CSoundFormat& soundFormat, const CSoundBlocks& soundBlocks,
                         const zel::CGITWrapper& interfaceTable)
        : m_Lock(board.TargetLock()),
          m_Board(board),
          m_Names(names),
          m_Connections(connections),
          m_SoundFormat(soundFormat),
          m_SoundBlocks(soundBlocks),
          m_InterfaceTable(interfaceTable) {}

    STDMETHODIMP GetNamedRegionCount(LONG* pVal) override;
    STDMETHODIMP GetNamedRegionsList(LONG MaxRegionCount, BSTR* pNames, LONG* RegionsCount) override;
    STDMETHODIMP GetPreviewRegionShot(BSTR Name, LONG dx, LONG dy, CTitleShotDataType DataType, LONG cb,
                                      BYTE* Buff) override;
    // Writes at most MaxLevelsNmb levels, ordered by language and then by channel. pRtLevelsNmb
    // receives the number written when the target itself answers.
    STDMETHODIMP GetSoundRegionLevels(BSTR Name, LONG MaxLevelsNmb, LONG* pRtLevelsNmb, LONG* pChannelsNmb,
                                      LONG* pLevelsShot, double* pLevels) override;
    // The name may also select a sound input, which decides whose mute and volume are in the
    // stats.
    STDMETHODIMP GetRegionStats(BSTR Name, CNamedRegionStats* Stats) override;
    STDMETHODIMP AnimateRegionAlfa(BSTR Name, LONG ToAlfa, LONG GlobalFromShot, LONG GlobalToShot) override;
    STDMETHODIMP AnimateRegionVolume(BSTR Name, double ToVolume, LONG GlobalFromShot, LONG GlobalToShot) override;
    STDMETHODIMP SetAlfa(BSTR Name, LONG newAlfa) override;
    STDMETHODIMP SetMute(BSTR Name, LONG bMute) override;
    STDMETHODIMP SetVolume(BSTR Name, double newVolume) override;
    STDMETHODIMP CreateRegionCallback(BSTR Name, CNamedRegionCallbackType CallbackType, GUID* clsid,
                                      IUnknown* pUnkResourceHolder, IUnknown* pRegionNotificationCallbackUnk,
                                      BSTR InitStr) override;
    STDMETHODIMP GetRegionCallbacksVersion(BSTR Name, LONG* pVersion) override;
    STDMETHODIMP GetRegionCallbacksList(BSTR Name, RegionCallbackListEntry** ppList, LONG* pCount) override;
    // Succeeds without sending anything when the name has no registration with this id.
    STDMETHODIMP SendRegionCallbackNotification(BSTR Name, GUID* guid, BSTR NotificationStr) override;
    STDMETHODIMP SetLayout(BSTR Name, LONG x0, LONG y0, LONG x1, LONG y1, LONG z) override;
    STDMETHODIMP DeleteNamedContext(BSTR Name, signed char ExactCompare) override;
    STDMETHODIMP KeepPictureAlive(BSTR Name, signed char KeepAlive, LONG AtShot) override;
    STDMETHODIMP KeepPictureAlive3(BSTR Name, IUnknown* pUnkResourceHolder) override;

    // A name without a record is not found, and is not created by asking.
    STDMETHODIMP GetSignalState(BSTR Name, BSTR* pActiveRegionName, CZelTitleRegionSignalQuality* pSignalQuality,
                                ULONGLONG* pDataDelayInFrames) override;
    STDMETHODIMP SetSecondaryVolume(BSTR Name, double Volume) override;
    STDMETHODIMP GetSecondaryVolume(BSTR Name, double* pVolume) override;

    STDMETHODIMP GetExternalCaptureObjectName(BSTR Name, BSTR* pCaptureObjectName) override;

    STDMETHODIMP SetCaptureCallback(BSTR Name, IUnknown* pCallback) override;

private:
    // The board is not asked first. The name is looked up before the target's lock is taken for the work.
    template <class Work>
    HRESULT ByName(std::wstring_view name, Work work) const;
    // Under the lock. Creates the record if need be.
    template <class Work>
    HRESULT WithRecord(const CNameLookup& name, Work work);
    // Takes the board's answer, already given, and saves the value in the record only if the board
    // leaves the name to the target.
    template <class Method, class... Arguments>
    HRESULT SaveSoundValue(const CBoardAnswer& board, BSTR name, Method method, Arguments... arguments);

    // Called under the lock, with a limit that is not negative. Answers not found if the name has
    // no source.
    HRESULT ReadSourceLevels(const CNameLookup& name, int soundIndex, LONG maxLevels, LONG* pCount, LONG* pChannels,
                             LONG* pShot, double* pLevels);

    // Recursive, so a thread that already holds it can make a request without blocking itself.
    std::recursive_mutex& m_Lock;
    const CBoardCallbacks& m_Board;
    CNameRegistry& m_Names;
    CConnections& m_Connections;
    const CSoundFormat& m_SoundFormat;
    const CSoundBlocks& m_SoundBlocks;
    // Handed to each new callback registration.
    const zel::CGITWrapper& m_InterfaceTable;
};

}  // namespace zeltv
