#include "server/custom_data/custom_data_pass.h"

namespace zeltv {

// One language of one type in this frame. It holds the board's objects, which a callback may replace meanwhile.
struct CCustomDataPass::Stream {
    const CCustomDataTypeInfo& type;
    LONG typeIndex;
    LONG language;
    int64_t globalShot;
    zel::ZelComPtr<IZelTitleCustomDataScaner> scanner;
    zel::ZelComPtr<IZelTitleRenderCustomDataHelper2> sink;

    // Every method of a sink or a scanner begins with the same four arguments.
    template <class Receiver, class Method, class... Arguments>
    void Call(Receiver& receiver, Method method, Arguments... arguments) const {
        (receiver.*method)(type.m_bstrTypeName.Get(), language, static_cast<LONG>(type.m_nTypeParam), globalShot,
                           arguments...);
    }
};

template <class Step>
void CCustomDataPass::ForEachLanguage(LONG typeIndex, Step step) {
    const CCustomDataTypeInfo& type = *m_Types.At(typeIndex);
    for (LONG language = 0; language < type.LanguageCount(); ++language) {
        step(Stream{type, typeIndex, language, m_nGlobalShot, type.m_pScaner,
                    type.m_pHelper ? type.m_pHelper : zel::ZelComPtr(m_pFrameSink)});
    }
}

// The regions' queues move on whether or not anybody receives their data. A region's name is handed on as the region
// keeps it, however long, and is kept for the calls even if a callback renames the region.
template <class Receiver>
void CCustomDataPass::CollectFromRegions(const Stream& stream, Receiver* receiver, bool sourceOnly) {
    m_Regions.ForEach([&](CRegion& region) {
        const auto item = region.TakeCustomData(stream.typeIndex, stream.language);
        if (!item) {
            return;
        }
        const NamePtr name = region.Naming().m_pName;
        if (const auto capture = region.Naming().m_pCaptureCallback) {
            CCustomDataRecord record = item->Record();
            capture->AddCustomData(stream.type.m_bstrTypeName.Get(), stream.type.m_Languages[stream.language].Get(),
                                   &record);
        }
        CTitleFifoId id = region.FifoId();
        if (receiver != nullptr && item->m_cbData > 0 && (!sourceOnly || id == m_LastCustomDataSourceId)) {
            CCustomDataRecord record = item->Record();
            stream.Call(*receiver, &Receiver::AddCustomData, name ? name->Get() : nullptr, &id, &record);
        }
    });
}

void CCustomDataPass::ProcessCustomData(const CTitleFifoId& sourceId, IZelTitleRenderCustomDataHelper2* frameSink,
                                        int64_t globalShot) {
    m_pFrameSink = frameSink;
    m_nGlobalShot = globalShot;

    if (sourceId != m_LastCustomDataSourceId) {
        m_LastCustomDataSourceId = sourceId;
        for (LONG type = 0; type < m_Types.Count(); ++type) {
            ForEachLanguage(type, [&](const Stream& stream) { AnnounceSource(stream); });
        }
    }
    for (LONG type = 0; type < m_Types.Count(); ++type) {
        if (m_Types.At(type)->m_pScaner) {
            // A scanner sees every language before it is asked for any.
            ForEachLanguage(type,
                            [&](const Stream& stream) { CollectFromRegions(stream, stream.scanner.Get(), false); });
            ForEachLanguage(type, DeliverScanned);
        }
    }
    for (LONG type = 0; type < m_Types.Count(); ++type) {
        if (!m_Types.At(type)->m_pScaner) {
            const bool sourceOnly = (m_Types.At(type)->m_nTypeFlags & CCustomDataTypeInfo::kSourceOnly) != 0;
            ForEachLanguage(type,
                            [&](const Stream& stream) { CollectFromRegions(stream, stream.sink.Get(), sourceOnly); });
        }
    }
}

void CCustomDataPass::AnnounceSource(const Stream& stream) const {
    CTitleFifoId id = m_LastCustomDataSourceId;
    if (stream.scanner) {
        stream.Call(*stream.scanner, &IZelTitleCustomDataScaner::SetCustomDataSource, &id);
    } else if (stream.sink) {
        stream.Call(*stream.sink, &IZelTitleRenderCustomDataHelper2::SetCustomDataSource, &id);
    }
}

void CCustomDataPass::DeliverScanned(const Stream& stream) {
    zel::ZelComBSTR name;
    CTitleFifoId id{};
    CCustomDataRecord record{};
    stream.Call(*stream.scanner, &IZelTitleCustomDataScaner::GetCustomData, name.Put(), &id, &record);
    const zel::TaskMemPtr<BYTE> owned(record.Data);
    if (record.cb > 0 && stream.sink) {
        stream.Call(*stream.sink, &IZelTitleRenderCustomDataHelper2::AddCustomData, name.Get(), &id, &record);
    }
}

}  // namespace zeltv
