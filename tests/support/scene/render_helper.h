#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/com_object.h"
#include "interfaces/title_interfaces.h"
#include "tests/support/scene/picture.h"

namespace zeltest {

// The interfaces that a board may offer to a frame call, beside the one that takes the composed frame.
enum class Helper {
    kAlphaChoice,
    kRegionList,
    kPassThrough,
    kWorkerBracket,
    kCells,
    kSound,
    kSoundLanguages,
    kCustomData,
    kSemiHard,
    kSemiHardTyped,
};

// The ways in which a frame reaches a board.
enum class Output { kNone, kComposed, kPassThrough, kCells, kRegionList };

// A picture that the board supplies for a background region, in the layout that Encode gives.
struct SemiHardPicture {
    std::vector<BYTE> bytes;
    int width = 0;
    CTitleShotDataType type = TitleShotDataType_UYVY;
};

// How the board behaves. A test changes it between frames.
struct BoardSettings {
    std::set<Helper> offered{Helper::kAlphaChoice, Helper::kSoundLanguages, Helper::kCustomData};
    bool straightAlpha = false;
    HRESULT deliveryResult = S_OK;
    bool keepsPictures = true;  // A benchmark clears it, so as to time the target alone.
    std::map<std::wstring, SemiHardPicture> semiHardPictures;
    std::function<void(Helper)> onCall;  // Runs inside each call of a helper, on the thread that makes it.
};

// One field of a cell.
struct ReceivedCell {
    LONG field = 0;
    Rect rect;
    bool cleared = false;
    CTitleShotDataType type = TitleShotDataType_BGRA;
    DWORD thread = 0;
};

// What the last frame call handed over.
struct Delivery {
    Output output = Output::kNone;
    LONG stride = 0;
    LONG cb = 0;
    CTitleShotDataType type = TitleShotDataType_BGRA;
    std::vector<ReceivedCell> cells;
    std::vector<CRenderRegionInfo> regions;
    std::vector<DWORD> workerJobsBegun;  // The threads that made the calls.
    std::vector<DWORD> workerJobsEnded;
};

// A call of AddCustomData, or one of SetCustomDataSource, which has neither name nor data.
struct ReceivedCustomData {
    std::wstring type;
    LONG language = 0;
    LONG typeParam = 0;
    LONGLONG globalShot = 0;
    CTitleFifoId id{};
    std::wstring name;
    std::string data;
};

struct SemiHardRequest {
    std::wstring name;
    LONGLONG shot = 0;
    bool wanted = false;
};

// What the board has received over all frames, until a test empties it.
struct Received {
    std::vector<std::vector<BYTE>> sound;  // For each language, its shots one after another, oldest first.
    std::vector<LONG> soundShots;          // The shot count of each hand-over.
    std::vector<ReceivedCustomData> customData;
    std::vector<ReceivedCustomData> customDataSources;
    std::vector<SemiHardRequest> semiHardRequests;

    // The sound of one language as int16_t or float samples.
    template <class Sample>
    std::vector<Sample> Samples(size_t language = 0) const {
        const std::vector<BYTE>& bytes = sound.at(language);
        std::vector<Sample> samples(bytes.size() / sizeof(Sample));
        if (!samples.empty()) {
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
        }
        return samples;
    }
};

// The board's side of a frame call. Whichever way the frame comes, it ends up in one picture. The object's lock guards
// what the band threads write.
class CRenderHelper : public zel::ZelComObjectRoot<CRenderHelper, &zel::CLINFO_NULL>,
                      public IZelTitleRenderHelper_1,
                      public IZelTitleRenderHelper_3,
                      public IZelTitleRenderHelper_4,
                      public IZelTitleRenderHelper_5,
                      public IZelTitleRenderHelper_6,
                      public IZelTitleRenderHelper_7,
                      public IZelTitleRenderSoundHelper,
                      public IZelTitleRenderSoundHelperLng,
                      public IZelTitleRenderCustomDataHelper2,
                      public IZelTitleSemiHardRegionsHelper,
                      public IZelTitleSemiHardRegionsHelper2 {
public:
    // Answers for the helpers on offer only.
    struct Interfaces {
        static bool Find(CRenderHelper& helper, REFIID riid, void** ppv);
    };

    BoardSettings& Settings() { return m_Settings; }
    Received& Log() { return m_Received; }
    const Delivery& LastDelivery() const { return m_Delivery; }
    const Picture& Frame() const { return m_Frame; }

    // Of the outputs, only the composed frame tells its own size.
    void BeginFrame(int width, int height);

    STDMETHODIMP PutShot(LONG dx, LONG dy, LONG stride, LONG cb, BYTE* buff) override;
    STDMETHODIMP GetNoPremult(LONG* pNoPremult) override;
    STDMETHODIMP ComposeRegions(BYTE* regions, LONG count) override;
    STDMETHODIMP PutDirectShot(BYTE* field0, BYTE* field1, LONG stride, CTitleShotDataType type) override;
    STDMETHODIMP BeginWorkerJob() override;
    STDMETHODIMP EndWorkerJob() override;
    STDMETHODIMP BeginShot() override;
    STDMETHODIMP ClearCell(LONG field, LONG x0, LONG y0, LONG x1, LONG y1) override;
    STDMETHODIMP PutCell(LONG field, LONG x0, LONG y0, LONG x1, LONG y1, BYTE* buff, LONG cb, LONG stride,
                         CTitleShotDataType type) override;
    STDMETHODIMP EndShot() override;
    STDMETHODIMP PutSound(LONG nShots, CShotSoundBlock* table) override;
    STDMETHODIMP PutSoundLng(LONG nLngs, LONG nShots, CShotSoundBlock** tables) override;
    STDMETHODIMP SetCustomDataSource(BSTR TypeName, LONG LngIndex, LONG TypeParam, LONGLONG GlobalShot,
                                     CTitleFifoId* SourceId) override;
    STDMETHODIMP AddCustomData(BSTR TypeName, LONG LngIndex, LONG TypeParam, LONGLONG GlobalShot, BSTR Name,
                               CTitleFifoId* Id, CCustomDataRecord* Data) override;
    STDMETHODIMP GetRegionShot(BSTR Name, LONGLONG RegionShot, BYTE Wanted, BYTE** pField0, BYTE** pField1,
                               LONG* pStride) override;
    STDMETHODIMP GetRegionShot(BSTR Name, LONGLONG RegionShot, BYTE Wanted, BYTE** pField0, BYTE** pField1,
                               LONG* pStride, CTitleShotDataType* pDataType) override;

private:
    HRESULT Called(Helper helper) const;
    void KeepCell(const ReceivedCell& cell, const BYTE* buff, LONG stride);
    void KeepSound(LONG languages, LONG shots, CShotSoundBlock* const* tables);
    HRESULT SupplyPicture(const SemiHardRequest& request, BYTE** field0, BYTE** field1, LONG* stride,
                          CTitleShotDataType* type);

    BoardSettings m_Settings;
    Received m_Received;
    Delivery m_Delivery;
    Picture m_Frame;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace zeltest
