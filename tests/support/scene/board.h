#pragma once

#include <string>
#include <vector>

#include "tests/support/scene/calls.h"
#include "tests/support/scene/render_helper.h"

namespace zeltest {

struct VideoFormat {
    int width = 64;
    int height = 48;
    double frameRate = 25;
    bool upperFirst = true;

    CTargetParams Params() const;
    // The same size at a rate that makes the target compose it in this many bands.
    VideoFormat InBands(int bands) const;
};

struct SoundFormat {
    LONG sampleRate = 48000;
    LONG channels = 2;
    CSoundSampleType type = SoundSampeType_16bit;
    LONG depth = 4;                             // The most shots that one frame call hands over.
    std::vector<std::wstring> moreLanguages{};  // Beside "Common".
};

// A board process in miniature: it owns a real server target and runs a frame whenever the test says so. The first
// frame is global shot 0.
class Board {
public:
    explicit Board(const VideoFormat& format = {});
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ~Board();

    IZelTitleServerTarget* Target() const { return m_pTarget.Get(); }
    template <class Interface>
    zel::ZelComPtr<Interface> As() const {
        return zeltest::As<Interface>(m_pTarget);
    }

    // These three come before the first region.
    void SetFormat(const VideoFormat& format);
    void SetSound(const SoundFormat& format = {});
    void AddCustomDataType(const std::wstring& name, const std::vector<std::wstring>& languages, ULONG param = 0,
                           ULONG flags = 0);

    void SetProperty(ZelServerTargetProperty property, LONG value);
    LONG Property(ZelServerTargetProperty property) const;
    void SetDeviceSize(int width, int height);
    void AcceptEveryPixelType();

    BoardSettings& Settings() { return m_pHelper->Settings(); }
    void Offer(Helper helper) { Settings().offered.insert(helper); }
    void Withhold(Helper helper) { Settings().offered.erase(helper); }
    // Sets the helpers and properties so that the target prefers this output.
    void Prefer(Output output);
    void PreferCellsConvertedTo(CTitleShotDataType type);
    // Gives the picture of a background region that the board feeds, once a semi-hard helper is on offer.
    void Supply(const std::wstring& name, const Picture& picture, CTitleShotDataType type = TitleShotDataType_UYVY);

    // Lets this many shots elapse and renders one frame. A frame that is not delivered leaves the one before it.
    const Picture& Render(LONG shots = 1);
    const Picture& RenderFrames(int frames);
    // The frame call alone, with its result.
    HRESULT CallFrame();

    const VideoFormat& Format() const { return m_Format; }
    const Picture& Frame() const { return m_pHelper->Frame(); }
    Picture Blank() const { return Picture::Solid(m_Format.width, m_Format.height, kClear); }
    const Delivery& LastDelivery() const { return m_pHelper->LastDelivery(); }
    Received& Log() { return m_pHelper->Log(); }
    IZelTitleRenderHelper_1* RenderHelper() const { return m_pHelper.Get(); }

    LONG ClientCount() const;
    LONG RegionCount() const;

    // Offers the target to other processes, as number 0 of a target manager with a class identifier of its own.
    CLSID Publish();

private:
    zel::ObjectPtr<CRenderHelper> m_pHelper;
    zel::ZelComPtr<IZelTitleServerTarget> m_pTarget;
    VideoFormat m_Format;
    std::vector<DWORD> m_Publications;
};

}  // namespace zeltest
