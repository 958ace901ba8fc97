#pragma once

#include <optional>

#include "examples/board/recorder.h"
#include "framework/com_object.h"

namespace example {

// What the board passes to RenderShot. The target calls it on the frame thread with its lock held, and what it hands
// over is valid during the call only, so each method copies and returns.
class COutput : public zel::ZelComObjectRoot<COutput, &zel::CLINFO_NULL>,
                public IZelTitleRenderHelper_1,
                public IZelTitleRenderHelper_3,
                public IZelTitleRenderSoundHelperLng,
                public IZelTitleRenderCustomDataHelper2 {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRenderHelper_1, IZelTitleRenderHelper_3,
                                          IZelTitleRenderSoundHelperLng, IZelTitleRenderCustomDataHelper2>;

    explicit COutput(CRecorder* recorder) : m_pRecorder(recorder) {}

    // The next frame is kept as a still, under this number.
    void KeepStill(LONGLONG shot) { m_nStillShot = shot; }
    LONGLONG FramesDelivered() const { return m_nFrames; }

    STDMETHODIMP GetNoPremult(LONG* straightAlpha) override { return zel::Answer(straightAlpha, 1); }

    STDMETHODIMP PutShot(LONG /*dx*/, LONG /*dy*/, LONG stride, LONG /*cb*/, BYTE* buff) override {
        return zel::Guarded([&] {
            ++m_nFrames;
            if (const auto shot = std::exchange(m_nStillShot, std::nullopt)) {
                m_pRecorder->AddStill(*shot, buff, stride);
            }
            return S_OK;
        });
    }

    STDMETHODIMP PutSoundLng(LONG languages, LONG shots, CShotSoundBlock** tables) override {
        return zel::Guarded([&] {
            for (LONG language = 0; language < languages; ++language) {
                // The newest shot comes first.
                for (LONG age = shots - 1; age >= 0; --age) {
                    const CShotSoundBlock& block = tables[language][age];
                    m_pRecorder->AddSound(language, std::span(block.m_pData, block.m_DataSize));
                }
            }
            return S_OK;
        });
    }

    STDMETHODIMP AddCustomData(BSTR /*type*/, LONG /*language*/, LONG /*typeParam*/, LONGLONG globalShot,
                               BSTR /*regionName*/, CTitleFifoId* /*regionId*/, CCustomDataRecord* data) override {
        return zel::Guarded([&] {
            // The clock has already moved past the shot that the item belongs to.
            m_pRecorder->AddCaption(globalShot - 1, std::span(data->Data, data->cb));
            return S_OK;
        });
    }

    STDMETHODIMP SetCustomDataSource(BSTR /*type*/, LONG /*language*/, LONG /*typeParam*/, LONGLONG /*globalShot*/,
                                     CTitleFifoId* /*sourceId*/) override {
        return S_OK;
    }

private:
    CRecorder* m_pRecorder;
    std::optional<LONGLONG> m_nStillShot;
    LONGLONG m_nFrames = 0;
};

}  // namespace example
