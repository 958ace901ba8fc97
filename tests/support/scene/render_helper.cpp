/*
 * Plays the board that receives a frame, and records what it is handed. BeginFrame sets the size
 * and clears the last delivery; the frame then arrives composed, as a region list, as two direct
 * fields or cell by cell, and each route turns it into m_Frame unless keepsPictures is off. Sound,
 * custom data and picture requests pile up in m_Received, which BeginFrame leaves alone. The
 * settings decide which interfaces a caller can get, and Called runs the test's hook.
 */
#include "tests/support/scene/render_helper.h"

#include "framework/com_bstr.h"
#include "tests/support/scene/pixel_types.h"
#include "tests/support/scene/reference_compositor.h"

namespace zeltest {
namespace {

// Stands out in a frame whose cells leave a gap.
constexpr Pixel kUnpainted{255, 0, 255, 1};

// The offer is checked first, so a helper that is not on offer looks like an interface that the
// object lacks. The settings are read anew at each call.
template <class Interface>
bool AnswerIfOffered(CRenderHelper& helper, Helper which, REFIID riid, void** ppv) {
    return helper.Settings().offered.contains(which) && zel::InterfaceList<Interface>::Find(helper, riid, ppv);
}

// The fields lie interleaved: field 1 starts one line after field 0, and each steps over two
// lines. With LineBytes = 400 they start at 0 and 400 and both advance by 800. The shot may differ
// in size from its rectangle, so Centred brings it to the rectangle's size.
Layer LayerOf(const CRenderRegionInfo& record) {
    const Picture shot = DecodeFields(record.Field0, record.Field0 + record.LineBytes, 2 * record.LineBytes,
                                      record.DataType, record.dx, record.dy);
    return {Centred(shot, record.x1 - record.x0, record.y1 - record.y0),
            record.x0,
            record.y0,
            {record.Alfa0, record.Alfa1}};
}

}  // namespace

bool CRenderHelper::Interfaces::Find(CRenderHelper& helper, REFIID riid, void** ppv) {
    return zel::InterfaceList<IZelTitleRenderHelper_1>::Find(helper, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderHelper_3>(helper, Helper::kAlphaChoice, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderHelper_4>(helper, Helper::kRegionList, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderHelper_5>(helper, Helper::kPassThrough, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderHelper_6>(helper, Helper::kWorkerBracket, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderHelper_7>(helper, Helper::kCells, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderSoundHelper>(helper, Helper::kSound, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderSoundHelperLng>(helper, Helper::kSoundLanguages, riid, ppv) ||
           AnswerIfOffered<IZelTitleRenderCustomDataHelper2>(helper, Helper::kCustomData, riid, ppv) ||
           AnswerIfOffered<IZelTitleSemiHardRegionsHelper>(helper, Helper::kSemiHard, riid, ppv) ||
           AnswerIfOffered<IZelTitleSemiHardRegionsHelper2>(helper, Helper::kSemiHardTyped, riid, ppv);
}

// Has to run before each frame call. ComposeRegions, PutDirectShot and BeginShot take the
// picture's size from here, and the cells of the frame before would otherwise stay in the
// delivery. m_Frame keeps the old picture until a new one arrives.
void CRenderHelper::BeginFrame(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    m_Delivery = {};
}

STDMETHODIMP CRenderHelper::PutShot(LONG dx, LONG dy, LONG stride, LONG cb, BYTE* buff) {
    m_Delivery.output = Output::kComposed;
    m_Delivery.stride = stride;
    m_Delivery.cb = cb;
    if (m_Settings.keepsPictures) {
        m_Frame = DecodeFields(buff, buff + stride, 2 * stride, TitleShotDataType_BGRA, dx, dy);
    }
    return m_Settings.deliveryResult;
}

STDMETHODIMP CRenderHelper::GetNoPremult(LONG* pNoPremult) {
    *pNoPremult = m_Settings.straightAlpha ? 1 : 0;
    return Called(Helper::kAlphaChoice);
}

STDMETHODIMP CRenderHelper::ComposeRegions(BYTE* regions, LONG count) {
    const auto* records = reinterpret_cast<const CRenderRegionInfo*>(regions);
    m_Delivery.output = Output::kRegionList;
    // The records are copied, but their field pointers still lead to the caller's pixels, so the
    // pictures are decoded before this call returns.
    m_Delivery.regions.assign(records, records + count);
    if (m_Settings.keepsPictures) {
        std::vector<Layer> layers;
        for (const CRenderRegionInfo& record : m_Delivery.regions) {
            layers.push_back(LayerOf(record));
        }
        m_Frame = Composite(m_nWidth, m_nHeight, layers);
    }
    return Called(Helper::kRegionList);
}

STDMETHODIMP CRenderHelper::PutDirectShot(BYTE* field0, BYTE* field1, LONG stride, CTitleShotDataType type) {
    m_Delivery.output = Output::kPassThrough;
    m_Delivery.stride = stride;
    m_Delivery.type = type;
    if (m_Settings.keepsPictures) {
        m_Frame = DecodeFields(field0, field1, stride, type, m_nWidth, m_nHeight);
    }
    // Called gives S_OK in any case, so its result is dropped for the one that the test has
    // chosen.
    Called(Helper::kPassThrough);
    return m_Settings.deliveryResult;
}

STDMETHODIMP CRenderHelper::BeginWorkerJob() {
    m_Delivery.workerJobsBegun.push_back(GetCurrentThreadId());
    return Called(Helper::kWorkerBracket);
}

STDMETHODIMP CRenderHelper::EndWorkerJob() {
    m_Delivery.workerJobsEnded.push_back(GetCurrentThreadId());
    return Called(Helper::kWorkerBracket);
}

STDMETHODIMP CRenderHelper::BeginShot() {
    if (m_Settings.keepsPictures) {
        // Gives the frame the size that KeepCell writes into, and a colour that remains wherever
        // no cell is put.
        m_Frame = Picture::Solid(m_nWidth, m_nHeight, kUnpainted);
    }
    return Called(Helper::kCells);
}

STDMETHODIMP CRenderHelper::ClearCell(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) {
    // A cleared cell brings no pixels: KeepCell does not read the null buffer, and stride 0 leaves
    // the pointer where it is.
    KeepCell({field, {x0, y0, x1, y1}, true, TitleShotDataType_BGRA, GetCurrentThreadId()}, nullptr, 0);
    return Called(Helper::kCells);
}

STDMETHODIMP CRenderHelper::PutCell(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG /*cb*/,
                                    LONG stride, CTitleShotDataType type) {
    KeepCell({field, {x0, y0, x1, y1}, false, type, GetCurrentThreadId()}, buff, stride);
    return Called(Helper::kCells);
}

STDMETHODIMP CRenderHelper::EndShot() {
    m_Delivery.output = Output::kCells;
    return Called(Helper::kCells);
}

STDMETHODIMP CRenderHelper::PutSound(LONG nShots, CShotSoundBlock* table) {
    KeepSound(1, nShots, &table);
    return Called(Helper::kSound);
}

STDMETHODIMP CRenderHelper::PutSoundLng(LONG nLngs, LONG nShots, CShotSoundBlock** tables) {
    KeepSound(nLngs, nShots, tables);
    return Called(Helper::kSoundLanguages);
}

STDMETHODIMP CRenderHelper::SetCustomDataSource(BSTR TypeName, LONG LngIndex, LONG TypeParam, LONGLONG GlobalShot,
                                                CTitleFifoId* SourceId) {
    m_Received.customDataSources.push_back(
        {std::wstring(zel::TextOf(TypeName)), LngIndex, TypeParam, GlobalShot, *SourceId, {}, {}});
    return Called(Helper::kCustomData);
}

STDMETHODIMP CRenderHelper::AddCustomData(BSTR TypeName, LONG LngIndex, LONG TypeParam, LONGLONG GlobalShot, BSTR Name,
                                          CTitleFifoId* Id, CCustomDataRecord* Data) {
    m_Received.customData.push_back({std::wstring(zel::TextOf(TypeName)), LngIndex, TypeParam, GlobalShot, *Id,
                                     std::wstring(zel::TextOf(Name)), std::string(Data->Data, Data->Data + Data->cb)});
    return Called(Helper::kCustomData);
}

STDMETHODIMP CRenderHelper::GetRegionShot(BSTR Name, LONGLONG RegionShot, BYTE Wanted, BYTE** pField0, BYTE** pField1,
                                          LONG* pStride) {
    Called(Helper::kSemiHard);
    // This form of the call cannot tell the caller the type, so SupplyPicture writes it here and
    // it is dropped.
    CTitleShotDataType untold{};
    return SupplyPicture({std::wstring(zel::TextOf(Name)), RegionShot, Wanted != 0}, pField0, pField1, pStride,
                         &untold);
}

STDMETHODIMP CRenderHelper::GetRegionShot(BSTR Name, LONGLONG RegionShot, BYTE Wanted, BYTE** pField0, BYTE** pField1,
                                          LONG* pStride, CTitleShotDataType* pDataType) {
    Called(Helper::kSemiHardTyped);
    return SupplyPicture({std::wstring(zel::TextOf(Name)), RegionShot, Wanted != 0}, pField0, pField1, pStride,
                         pDataType);
}

HRESULT CRenderHelper::Called(Helper helper) const {
    if (m_Settings.onCall) {
        m_Settings.onCall(helper);
    }
    return S_OK;
}

void CRenderHelper::KeepCell(const ReceivedCell& cell, const BYTE* buff, LONG stride) {
    if (!m_Settings.keepsPictures) {
        return;
    }
    const std::scoped_lock lock(*this);
    m_Delivery.cells.push_back(cell);
    for (int y = cell.rect.y0 + cell.field; y < cell.rect.y1; y += 2, buff += stride) {
        // Steps back from the cell's last pixel to its first: with x0 = 16 and x1 = 32, At(31, y)
        // + 1 - 16 is pixel 16.
        Pixel* line = &m_Frame.At(cell.rect.x1 - 1, y) + 1 - cell.rect.Width();
        if (cell.cleared) {
            std::fill_n(line, cell.rect.Width(), kClear);
        } else {
            DecodeLine(buff, cell.type, cell.rect.Width(), line);
        }
    }
}

void CRenderHelper::KeepSound(LONG languages, LONG shots, CShotSoundBlock* const* tables) {
    m_Received.soundShots.push_back(shots);
    // The list only grows, so a call with fewer languages leaves the sound of the others in place.
    m_Received.sound.resize(std::max<size_t>(m_Received.sound.size(), languages));
    for (LONG language = 0; language < languages; ++language) {
        std::vector<BYTE>& bytes = m_Received.sound[language];
        // The tables hold the newest shot first, so three shots are appended in the order 2, 1, 0
        // to keep the log oldest first.
        for (LONG shot = shots - 1; shot >= 0; --shot) {
            const CShotSoundBlock& block = tables[language][shot];
            bytes.insert(bytes.end(), block.m_pData, block.m_pData + block.m_DataSize);
        }
    }
}

HRESULT CRenderHelper::SupplyPicture(const SemiHardRequest& request, BYTE** field0, BYTE** field1, LONG* stride,
                                     CTitleShotDataType* type) {
    // Logged before the lookup, so that requests for unknown names are recorded too.
    m_Received.semiHardRequests.push_back(request);
    const auto found = m_Settings.semiHardPictures.find(request.name);
    if (found == m_Settings.semiHardPictures.end()) {
        return E_FAIL;
    }
    // The caller gets pointers into the settings' own bytes, not a copy, so the entry must stay
    // unchanged while they are in use.
    SemiHardPicture& picture = found->second;
    const int lineBytes = LineBytes(picture.type, picture.width);
    *field0 = picture.bytes.data();
    *field1 = picture.bytes.data() + lineBytes;
    *stride = 2 * lineBytes;
    *type = picture.type;
    return S_OK;
}

}  // namespace zeltest
