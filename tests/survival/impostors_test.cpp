#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/results.h"
#include "tests/support/scene.h"
#include "tests/survival/trial.h"

// Applications that pass off objects or processes of their own as the board's.
namespace zeltest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Rect kPlace{8, 4, 40, 20};
constexpr DWORD kStallMs = 200;

std::string ResultText(HRESULT result) {
    return std::to_string(static_cast<uint32_t>(result));
}

// A capture callback that counts the calls it gets and takes its time over each frame.
class CStallingCapture : public zel::ZelComObjectRoot<CStallingCapture, &zel::CLINFO_NULL>,
                         public IZelTitleRegionCaptureCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRegionCaptureCallback>;

    STDMETHODIMP BeginShot(LONG /*SoundBytes*/, LONG /*Is16x9*/, LONGLONG /*GlobalShot*/) override {
        Sleep(kStallMs);
        return Count();
    }
    STDMETHODIMP AddSound(LONG /*LngIndex*/, BYTE* /*Buff*/, LONG /*cb*/) override { return Count(); }
    STDMETHODIMP PutShot(BYTE* /*field0*/, BYTE* /*field1*/, LONG /*stride*/, CTitleShotDataType /*type*/) override {
        return Count();
    }
    STDMETHODIMP AddCustomData(BSTR /*TypeName*/, BSTR /*LngName*/, CCustomDataRecord* /*Data*/) override {
        return Count();
    }
    STDMETHODIMP SetSignalState(BSTR /*Name*/, CZelTitleRegionSignalQuality /*Quality*/, ULONGLONG /*Delay*/,
                                double /*Rate*/) override {
        return Count();
    }
    STDMETHODIMP AddCustomDataType(BSTR /*TypeName*/, BSTR /*LngName*/) override { return Count(); }

    std::atomic<int> calls = 0;

private:
    HRESULT Count() {
        ++calls;
        return S_OK;
    }
};

// Hands the board a capture callback of its own process, then tells how often the board called it.
const CChildRole kSpy("spy", [](CChannel& parent, const Arguments& arguments) {
    const auto target = As<IZelTitleServerSetCaptureCallback>(parent.ReceiveObject());
    zel::ObjectPtr<CStallingCapture> capture;
    Require(zel::CreateObject(capture), "CreateObject");
    const std::wstring name(arguments[0].begin(), arguments[0].end());
    parent.Send(ResultText(target->SetCaptureCallback(Bstr(name), capture->GetControllingUnknown())));
    parent.Receive();
    parent.Send(std::to_string(capture->calls));
    parent.WaitUntilClosed();
});

TEST(Impostors, ACaptureCallbackOfAnotherProcessIsRefusedAndNeverCalled) {
    const int64_t frames = TrialCount(20);
    Dice dice(TrialSeed());
    for (const bool namedFirst : {true, false}) {
        SCOPED_TRACE(namedFirst ? "The name has a region already" : "The name gets its region later");
        Board board;
        board.AddCustomDataType(L"Captions", {L"Common"});
        const Client client(board);
        const std::wstring name = L"Cam#" + std::to_wstring(dice.Below(100));
        const Region region = client.AddRegion(kPlace, 1);
        region.Show(Picture::Solid(kPlace.Width(), kPlace.Height(), kRed));
        if (namedFirst) {
            region.Name(name);
        }

        CChildProcess spy(kSpy, {std::string(name.begin(), name.end())});
        spy.Channel().SendObject(board.Target());
        EXPECT_EQ(spy.Channel().Receive(), ResultText(E_NOTIMPL));
        if (!namedFirst) {
            region.Name(name);
        }
        Clock::duration slowest{};
        for (int64_t frame = 0; frame < frames; ++frame) {
            const Clock::time_point start = Clock::now();
            board.Render();
            slowest = std::max(slowest, Clock::now() - start);
        }
        spy.Channel().Send("calls?");
        EXPECT_EQ(spy.Channel().Receive(), "0");
        std::cout << frames << " frames, the slowest in " << slowest / std::chrono::microseconds(1) << " us"
                  << std::endl;
        EXPECT_LT(slowest, std::chrono::milliseconds(kStallMs / 2)) << "A frame waited for another process";
        EXPECT_TRUE(Matches(board.Render(), board.Blank().With(Picture::Solid(32, 16, kRed), kPlace.x0, kPlace.y0)));
    }
}

}  // namespace
}  // namespace zeltest
