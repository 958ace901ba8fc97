/*
 * Runs a real server target inside the test and drives it frame by frame. Settings go to the
 * target through its interfaces, while the render helper holds what the board offers and receives
 * the frame that the target makes. Format and device size come first, since the sound parameters
 * and the frame call read them back. Render lets shots elapse, then CallFrame tells the helper the
 * frame size and has the target render into it. Publish registers the target with COM for other
 * processes, and the destructor takes those registrations back.
 */
#include "tests/support/scene/board.h"

#include "framework/os_services.h"
#include "tests/support/scene/pixel_types.h"

namespace zeltest {
namespace {

constexpr double kPixelsPerSecondOfABand = 1920.0 * 1080 * 50;
// Sets the twelve lowest bits of the mask.
constexpr ULONG kEveryPixelType = 0xFFF;

// A target manager with one target. It is its own class object.
class CTargetManager : public zel::ZelComObjectRoot<CTargetManager, &zel::CLINFO_NULL>,
                       public IClassFactory,
                       public IZelTitleServerTargetMgr {
public:
    using Interfaces = zel::InterfaceList<IClassFactory, IZelTitleServerTargetMgr>;

    explicit CTargetManager(IUnknown* target) : m_pTarget(target) {}

    // Every activation gets this same manager and so the same target; nothing new is created. An
    // outer object is ignored, so there is no aggregation.
    STDMETHODIMP CreateInstance(IUnknown* /*pOuter*/, REFIID riid, void** ppv) override {
        return GetControllingUnknown()->QueryInterface(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL /*fLock*/) override { return S_OK; }

    STDMETHODIMP get_TargetsCount(LONG* pVal) override { return zel::Answer(pVal, 1); }
    // Only number 0 exists, in step with the count of 1. Any other number, a negative one
    // included, gets E_INVALIDARG.
    STDMETHODIMP get_TargetByIndex(LONG TargetNumber, IUnknown** ppIUnk) override {
        return TargetNumber == 0 ? zel::HandOutUnknown(m_pTarget, ppIUnk) : E_INVALIDARG;
    }

private:
    zel::ZelComPtr<IUnknown> m_pTarget;
};

struct ConnectionCounts {
    LONG clients = 0;
    LONG regions = 0;
};

// Both numbers come from one call, so they belong to the same moment. ClientCount and RegionCount
// each ask anew, and two calls in a row may see different states.
ConnectionCounts CountConnections(const Board& board) {
    ConnectionCounts counts;
    Require(board.As<IZelTitleServerTargetConnect>()->GetConnectionCounts(&counts.clients, &counts.regions),
            "GetConnectionCounts");
    return counts;
}

}  // namespace

// The fifth value is half a frame's duration in seconds: 0.02 at 25 frames per second. The frame
// rate must not be 0.
CTargetParams VideoFormat::Params() const {
    return {width, height, frameRate, 0, 0.5 / frameRate, upperFirst ? 1 : 0};
}

// The rate puts the pixels per second half a band below a whole number of bands, so that rounding
// in the division cannot tip the result into a neighbouring count. For 64 by 48 one band is worth
// 103680000 / 3072 = 33750 frames per second, and two bands give 1.5 * 33750 = 50625. The bands
// must be 1 or more, or the rate turns negative.
VideoFormat VideoFormat::InBands(int bands) const {
    return {width, height, (bands - 0.5) * kPixelsPerSecondOfABand / (width * height), upperFirst};
}

Board::Board(const VideoFormat& format) : m_pTarget(Create<IZelTitleServerTarget>(CLSID_ZelTitleServerTarget)) {
    Require(zel::CreateObject(m_pHelper), "CreateObject");
    SetFormat(format);
}

// COM keeps a registered class object alive, and with it the manager, until it is revoked. The
// results are not checked because a throw from a destructor would end the process.
Board::~Board() {
    for (const DWORD publication : m_Publications) {
        CoRevokeClassObject(publication);
    }
}

void Board::SetFormat(const VideoFormat& format) {
    // Left alone, the device would keep the size of the first format.
    SetDeviceSize(0, 0);
    CTargetParams params = format.Params();
    Require(m_pTarget->SetTargetParams(&params), "SetTargetParams");
    // Stored only after the target has accepted the parameters, so a refused format leaves the old
    // one here for CallFrame and SetSound.
    m_Format = format;
}

// The frame rate comes from the current format, so SetFormat has to come before this; a later
// change of format does not reach the sound parameters.
void Board::SetSound(const SoundFormat& format) {
    for (const std::wstring& language : format.moreLanguages) {
        Require(As<IZelTitleServerSoundTargetLng>()->AddLng(Bstr(language)), "AddLng");
    }
    // Bytes of one sample over all channels: stereo takes 2 * 2 = 4 in 16 bits and 2 * 4 = 8 as
    // float.
    const LONG sampleSize = format.channels * (format.type == SoundSampeType_Float ? 4 : 2);
    CSoundTargetParams params{1, format.sampleRate, sampleSize, format.channels, format.type, m_Format.frameRate};
    Require(As<IZelTitleServerSoundTarget>()->SetSoundTargetParams(&params, format.depth), "SetSoundTargetParams");
}

void Board::AddCustomDataType(const std::wstring& name, const std::vector<std::wstring>& languages, ULONG param,
                              ULONG flags) {
    const auto types = As<IZelTitleServerCustomDataTargetLng2>();
    Require(types->AddCustomDataType(Bstr(name), param, flags), "AddCustomDataType");
    // The languages are attached by the name of the type, so the type has to be there first. An
    // empty list adds the type alone.
    for (const std::wstring& language : languages) {
        Require(types->AddCustomDataLng(Bstr(name), Bstr(language)), "AddCustomDataLng");
    }
}

void Board::SetProperty(ZelServerTargetProperty property, LONG value) {
    Require(As<IZelTitleServerMiscProperties>()->SetProperty(property, value), "SetProperty");
}

LONG Board::Property(ZelServerTargetProperty property) const {
    LONG value = 0;
    Require(As<IZelTitleServerMiscProperties>()->GetProperty(property, &value), "GetProperty");
    return value;
}

void Board::SetDeviceSize(int width, int height) {
    SetProperty(ZelServerTargetProperty_RealDeviceDX, width);
    SetProperty(ZelServerTargetProperty_RealDeviceDY, height);
}

void Board::AcceptEveryPixelType() {
    Require(As<IZelTitleServerVideoFormats>()->SetTargetVideoFormatsMask(kEveryPixelType), "SetTargetVideoFormatsMask");
}

// At most one of these three helpers stays on offer, and none when the output is a different one.
// Other helpers in the set are left as they are.
void Board::Prefer(Output output) {
    const auto offerIf = [&](Helper helper, bool wanted) { wanted ? Offer(helper) : Withhold(helper); };
    offerIf(Helper::kPassThrough, output == Output::kPassThrough);
    offerIf(Helper::kCells, output == Output::kCells);
    offerIf(Helper::kRegionList, output == Output::kRegionList);
    SetProperty(ZelServerTargetProperty_CellSinkComposition, output == Output::kCells ? 1 : 0);
    // Clears what an earlier PreferCellsConvertedTo has switched on. The frame data type set there
    // stays, but conversion is off.
    SetProperty(ZelServerTargetProperty_CellSinkConversion, 0);
}

void Board::PreferCellsConvertedTo(CTitleShotDataType type) {
    // This has to come first, because Prefer switches the conversion off again.
    Prefer(Output::kCells);
    SetProperty(ZelServerTargetProperty_CellSinkConversion, 1);
    SetProperty(ZelServerTargetProperty_TargetFrameDataType, type);
}

// The bytes are encoded here, once, so later changes to the picture have no effect. A second
// picture under the same name replaces the first.
void Board::Supply(const std::wstring& name, const Picture& picture, CTitleShotDataType type) {
    Settings().semiHardPictures[name] = {Encode(picture, type), picture.Width(), type};
}

// The shots elapse before the frame call, so the frame shows the state after them. Any result but
// S_OK throws. The answer refers to the helper's own picture, so copy it before rendering again if
// two frames are to be compared.
const Picture& Board::Render(LONG shots) {
    Require(m_pTarget->AdvanceShots(shots), "AdvanceShots");
    Require(CallFrame(), "The frame call");
    return Frame();
}

// With 0 frames nothing is rendered and the last frame is returned.
const Picture& Board::RenderFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        Render();
    }
    return Frame();
}

// Returns the result unchecked and lets no shot elapse, so a test can look at a failure or call
// twice within one shot. BeginFrame comes first because the helper has to know the size before the
// target calls it. When cells are on offer beside the pass-through, the format's size counts.
HRESULT Board::CallFrame() {
    // A picture that is passed through has the device's size.
    if (Settings().offered.contains(Helper::kPassThrough) && !Settings().offered.contains(Helper::kCells)) {
        m_pHelper->BeginFrame(Property(ZelServerTargetProperty_RealDeviceDX),
                              Property(ZelServerTargetProperty_RealDeviceDY));
    } else {
        m_pHelper->BeginFrame(m_Format.width, m_Format.height);
    }
    return Settings().offered.contains(Helper::kRegionList) ? m_pTarget->RenderShot2(RenderHelper(), 0)
                                                            : m_pTarget->RenderShot(RenderHelper());
}

LONG Board::ClientCount() const {
    return CountConnections(*this).clients;
}

LONG Board::RegionCount() const {
    return CountConnections(*this).regions;
}

CLSID Board::Publish() {
    zel::ObjectPtr<CTargetManager> manager;
    Require(zel::CreateObject(manager, Target()), "CreateObject");
    // A new identifier for each call keeps boards that run side by side, and repeated calls, from
    // answering for each other.
    const CLSID clsid = zel::OsCreateGuid();
    DWORD publication = 0;
    // REGCLS_MULTIPLEUSE lets any number of clients connect through the one registration. COM
    // holds its own reference to the manager, which therefore outlives the local pointer.
    Require(CoRegisterClassObject(clsid, manager->GetControllingUnknown(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                  &publication),
            "CoRegisterClassObject");
    m_Publications.push_back(publication);
    return clsid;
}

}  // namespace zeltest
