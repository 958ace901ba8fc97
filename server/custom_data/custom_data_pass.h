#pragma once

#include "server/custom_data/custom_data_types.h"
#include "server/region/region_list.h"

namespace zeltv {

// Once per frame, hands the custom data of the shot just shown from the regions to the board's scanners and sinks,
// whose answers change nothing. It runs under the target's lock.
class CCustomDataPass {
public:
    CCustomDataPass(const CCustomDataTypes& types, const CRegionList& regions) : m_Types(types), m_Regions(regions) {}

    // The frame's sink, if there is one, serves the types that have none of their own.
    void ProcessCustomData(const CTitleFifoId& sourceId, IZelTitleRenderCustomDataHelper2* frameSink,
                           int64_t globalShot);

private:
    struct Stream;

    template <class Step>
    void ForEachLanguage(LONG typeIndex, Step step);
    template <class Receiver>
    void CollectFromRegions(const Stream& stream, Receiver* receiver, bool sourceOnly);

    void AnnounceSource(const Stream& stream) const;
    static void DeliverScanned(const Stream& stream);

    const CCustomDataTypes& m_Types;
    const CRegionList& m_Regions;
    CTitleFifoId m_LastCustomDataSourceId{};
    // Valid during a pass.
    IZelTitleRenderCustomDataHelper2* m_pFrameSink = nullptr;
    int64_t m_nGlobalShot = 0;
};

}  // namespace zeltv
