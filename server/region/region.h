#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/com_object.h"
#include "framework/ready_mutex.h"
#include "server/composition/composition_plan.h"
#include "server/custom_data/custom_data_queues.h"
#include "server/region/board_pictures.h"
#include "server/region/owners.h"
#include "server/region/region_info_publisher.h"
#include "server/region/region_naming.h"
#include "server/region/signal_state.h"
#include "server/sound/region_sound.h"
#include "server/sound/sound_blocks.h"
#include "server/target/shot_clock.h"
#include "server/target/target_format.h"

namespace zeltv {

class CRegionList;

// What a region uses of its target. It is valid only while the region is connected.
struct RegionSurroundings {
    const CTargetFormat& format;
    const CTargetProperties& properties;
    const CShotClock& clock;
    const ImageComponents& image;
    const CSoundFormat& soundFormat;
    const CCustomDataTypes& customDataTypes;
    const CRegionList& regions;
    CCompositionPlan& plan;
    QueueCopy& queueCopy;
};

// What a region gives up as it is disconnected. Some of it takes long to free, and the toolkit's objects let go of
// their memory as they are released, so it is taken under the locks and freed after them. Making one allocates nothing.
struct RegionBelongings {
    CShotQueue::Reader queue;
    zel::ZelComPtr<IZelServerSharedRAM> block;
    CExpansionBuffer expansion;
    std::vector<CRegionSoundChannel> sound;
    CCustomDataQueues customData;
};

// The board's side of one title region. The target's list and the region's COM object share it, so either may go first:
// the clean-up disconnects it under a client that still holds it, and keep-alive keeps it on air after its client.
//
// The target's lock guards it, except for the sound and the custom data, which its own lock guards so that feeding them
// never waits for a frame. Where both are needed the target's comes first. Connecting and disconnecting hold both.
class CRegion : public std::enable_shared_from_this<CRegion> {
public:
    CRegion(const RegionSurroundings& surroundings, const CTitleFifoId& id);

    // Connection, in region.cpp.
    HRESULT ConnectServerRegion(IUnknown* target, const OwnerPtr& owner, IZelRAMServerFifoMgr& queues,
                                IZelServerSharedRAMMgr& blocks);
    // Hands over what it held. The caller holds a reference to the target, since the region's may be the last but for
    // that. True when stubs may hold the COM object, which the region list cuts off once the client's process has
    // ended.
    bool Disconnect(RegionBelongings& belongings);
    // Once disconnected: true when nothing in its client's process will release the COM object any more, since that
    // process has ended, as the test tells of a process id; or when the object has gone.
    bool IsDueToBeCutOff(const std::function<bool(ULONG)>& hasProcessEnded) const;
    // Once disconnected: the process of the client that it had, 0 if the owner does not say.
    ULONG FormerOwnerProcess() const;
    // Keeps the COM object while its stubs are cut; null once it has begun to go.
    zel::ZelComPtr<IUnknown> ReferenceObject() const;
    bool HasObject() const;
    bool IsConnected() const { return m_bConnected; }
    // A reference that keeps the target alive through one request; null when not connected. Needs no lock.
    zel::ZelComPtr<IUnknown> PinTarget() const;
    // Its COM object has gone while its name holds it. From now on the target alone keeps it, and not the reverse.
    void Abandon();
    // The COM object through which its client reaches it. The region does not keep it alive: the object lets go of it
    // as it goes, and the region list once it has cut off the object's stubs.
    void AttachObject(zel::ZelUnknown& object);
    void DetachObject();
    bool IsDueForCleanUp(const OwnerTest& hasGone) const;

    // Requests, in region.cpp.
    HRESULT SetParameters(ULONG fields, const CRegionInfo& request, ULONG* refused = nullptr);
    // For requests whose callers test FAILED, which would take S_FALSE for a success: a refused field answers
    // E_INVALIDARG. The fields that were not refused are applied all the same.
    HRESULT SetParametersStrictly(ULONG fields, const CRegionInfo& request);
    CRegionInfo GetParameters() const;
    HRESULT SetActive(LONG active, LONG running, int64_t atShot);
    HRESULT PlaceAsBackground(LONG z);
    void BecomeBackground(ULONG flags);
    HRESULT StartBoardSupplied();
    void ResetRegion();
    HRESULT FlushShots(LONG untilShot);
    HRESULT FlushAllShots();
    void SetSignalState(CZelTitleRegionSignalQuality quality, ULONG timeoutInFrames);
    HRESULT GetPreviewShot(Size size, CTitleShotDataType type, LONG cb, BYTE* buffer);
    void PublishRegionInfo() const;

    // These four need no lock.
    void SetNoWaitShot(bool noWait) { m_bNoWaitShot = noWait; }
    bool NoWaitShot() const { return m_bNoWaitShot; }
    void SetCustomDataSource(bool isSource) { m_bCustomDataSource = isSource; }
    bool IsCustomDataSource() const { return m_bCustomDataSource; }

    // The region's steps of a frame, in region_frame.cpp.
    void ProcessRegionFrame(const CBoardPictures& boardPictures);
    bool IsReady(ULONG soundBytes);
    void MixSound(CSoundBlocks& blocks, const ShotSound& shot);
    void AdvanceLocalShot() { m_Placement.AdvanceLocalShot(1); }
    // Shots that a frame passes over leave the picture as it is, but move a region and its queue on, count for the
    // steadiness of its signal, and drop their sound as their steps would have. An activation that falls due among
    // them takes effect at its shot, as it would in a step.
    void SkipShots(LONG shots, const CSoundBlocks& blocks);
    // Once the frame is out, or before it waits for a late client.
    void PopOvertakenShots() { m_Queue.PopOvertaken(); }
    std::optional<CRegionCustomDataItem> TakeCustomData(LONG type, LONG language);
    // A picture that holds the region's whole rectangle, or none.
    PictureView CoveringPicture();
    // The layer for a new plan; null when the region is not composed.
    std::shared_ptr<Layer> PlaceLayer();
    // These two hand the frame over, and with it the changes since the last one.
    void FillLayer();
    std::optional<CRenderRegionInfo> TakeRenderRecord(bool redraw);

    // Each runs the work under the region's own lock.
    template <class Work>
    auto WithSound(Work work) {
        const std::lock_guard lock(m_Lock);
        return work(m_Sound);
    }
    template <class Work>
    auto WithCustomData(Work work) {
        const std::lock_guard lock(m_Lock);
        return work(m_CustomData);
    }
    // Frees what the custom data has let go of since, after the region's lock. Called without the target's lock.
    void FreeDroppedCustomData();
    // Where the region list keeps it.
    size_t ListPlace() const { return m_nListPlace; }
    void SetListPlace(size_t place) { m_nListPlace = place; }
    std::recursive_mutex& OwnLock() const { return m_Lock; }

    const CTitleFifoId& FifoId() const { return m_FifoId; }
    const OwnerPtr& Owner() const { return m_pOwner; }
    const CRegionPlacement& Placement() const { return m_Placement; }
    const CShownPicture& Shown() const { return m_Shown; }
    const CSignalState& Signal() const { return m_Signal; }
    const RegionRole& Role() const { return m_Role; }
    RegionNaming& Naming() { return m_Naming; }
    const RegionNaming& Naming() const { return m_Naming; }
    double SecondaryVolume() const;
    LONG SoundInput(int soundIndex) const { return m_nSoundInput[soundIndex]; }
    bool WaitsForShot() const { return m_bWaitsForShot; }
    QueueStats GetFifoStats() const { return m_Queue.GetFifoStats(); }

private:
    ULONG RefusedFields(const CRegionInfo& request) const;
    bool CheckZOrder(bool active, LONG z) const;
    void ApplyActivation(LONG active, LONG running);
    void RebaseLocalShot(int64_t shot);
    HRESULT FlushQueue(int64_t untilShot);

    void ReadNextShot(bool upperFirst);
    void SwitchSoundInputs();
    void ApplyDueActivation(int64_t globalShot);
    // What a step finds in the queue, once the region is as the step's shot has it.
    void TakeShot(bool upperFirst);
    void ShowHeldPicture(const CBoardPictures& boardPictures, bool upperFirst);
    bool IsHeldPictureWanted() const;
    void PassOverShots(LONG shots, int64_t soundFrames);
    void PassOverPictures(LONG shots);
    void PassOverQueue(int64_t firstShot, int64_t lastShot, double frameRate);
    PictureView PictureFor(Size size, bool asBgra);
    bool ExpandsShots() const;

    const RegionSurroundings m_Target;
    const CTitleFifoId m_FifoId;
    mutable zel::ReadyMutex<std::recursive_mutex> m_Lock;
    std::atomic<bool> m_bConnected = false;
    bool m_bAbandoned = false;
    zel::ZelUnknown* m_pObject = nullptr;
    zel::ZelComPtr<IUnknown> m_pTarget;
    OwnerPtr m_pOwner;
    OwnerPtr m_pFormerOwner;  // Once disconnected, while a client that lives on may hold the COM object.

    CShotQueue m_Queue;
    CRegionInfoPublisher m_Publisher;
    CRegionPlacement m_Placement;
    CShownPicture m_Shown;
    CSignalState m_Signal;
    RegionRole m_Role;
    RegionNaming m_Naming;
    std::shared_ptr<Layer> m_pLayer;
    bool m_bWaitsForShot = false;
    std::atomic<bool> m_bNoWaitShot = false;
    std::atomic<bool> m_bCustomDataSource = false;
    int64_t m_nPreviewUntilShot = 0;
    size_t m_nListPlace = 0;

    std::array<LONG, kSoundIndexCount> m_nSoundInput{kAllChannelsInput, kAllChannelsInput};
    CRegionSound m_Sound;
    CCustomDataQueues m_CustomData;
};

}  // namespace zeltv
