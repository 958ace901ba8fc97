/*
 * Records which drawing operations a target asks of a board that draws for itself, and compares
 * them with the fewest that the frame needs. The fixture's two overlapping regions cut the frame
 * into three columns, and NextFrame advances the target by one shot, passes it the noting board as
 * helper and returns the calls sorted by column. Each call takes the notes away, so a list holds
 * the work of one frame only. Shot numbers in the tests count these frames from 0.
 */
#include "tests/support/scene.h"

namespace zeltest {
namespace {

using Calls = std::vector<std::string>;

// A board that draws for itself. It notes what it is asked to do in field 0, with the left edge and the alpha.
class CNotingBoard : public zel::ZelComObjectRoot<CNotingBoard, &zel::CLINFO_NULL>,
                     public IZelTitleRenderHelper_2,
                     public IZelTitleRenderHelper_3 {
public:
    using Interfaces = zel::InterfaceList<IZelTitleRenderHelper_2, IZelTitleRenderHelper_3>;
    using Type = CTitleShotDataType;

    // Leaves the list empty, so that the next frame starts without old notes.
    Calls TakeCalls() { return std::exchange(m_Calls, {}); }
    void AskForStraightAlpha() { m_bStraightAlpha = true; }

    STDMETHODIMP GetNoPremult(LONG* pNoPremult) override { return zel::Answer(pNoPremult, m_bStraightAlpha); }

    STDMETHODIMP ClearRectField(LONG field, LONG x0, LONG, LONG, LONG) override { return Note(field, "clear", x0); }
    STDMETHODIMP UnpremultiplyRectField(LONG field, LONG x0, LONG, LONG, LONG) override {
        return Note(field, "unpremultiply", x0);
    }
    STDMETHODIMP CopyRect(LONG field, LONG x0, LONG, LONG, LONG, BYTE*, LONG, LONG, Type, LONG alpha) override {
        return Note(field, "copy " + std::to_string(alpha), x0);
    }
    STDMETHODIMP BlendRect(LONG field, LONG x0, LONG, LONG, LONG, BYTE*, LONG, LONG, Type, LONG alpha) override {
        return Note(field, "blend " + std::to_string(alpha), x0);
    }
    STDMETHODIMP CopyRectWithAlpha(LONG field, LONG x0, LONG, LONG, LONG, BYTE*, LONG, LONG, Type,
                                   LONG alpha) override {
        return Note(field, "copy straight " + std::to_string(alpha), x0);
    }

    // The operations from here on are ones that the target has no reason to use in these tests.
    // They succeed, so the frame goes on, but leave a note that no expected list contains.
    STDMETHODIMP ClearRect(LONG, LONG, LONG, LONG) override { return Unexpected(); }
    STDMETHODIMP UnpremultiplyRect(LONG, LONG, LONG, LONG) override { return Unexpected(); }
    STDMETHODIMP ScaleFrame() override { return Unexpected(); }
    STDMETHODIMP ClearFrame() override { return Unexpected(); }
    STDMETHODIMP UnpremultiplyFrame() override { return Unexpected(); }
    STDMETHODIMP ScaleField(LONG) override { return Unexpected(); }
    STDMETHODIMP ClearField(LONG) override { return Unexpected(); }
    STDMETHODIMP UnpremultiplyField(LONG) override { return Unexpected(); }
    STDMETHODIMP BlendFieldFromBuffer(LONG, BYTE*, LONG, LONG, Type, LONG) override { return Unexpected(); }
    STDMETHODIMP CopyRectConvert(LONG, LONG, LONG, LONG, LONG, BYTE*, LONG, LONG, Type, LONG) override {
        return Unexpected();
    }
    STDMETHODIMP BlendRectConvert(LONG, LONG, LONG, LONG, LONG, BYTE*, LONG, LONG, Type, LONG) override {
        return Unexpected();
    }

private:
    HRESULT Note(LONG field, const std::string& what, LONG left) {
        // An operation comes once for each field. Noting field 0 alone keeps one entry for the
        // pair.
        if (field == 0) {
            m_Calls.push_back(what + " at " + std::to_string(left));
        }
        return S_OK;
    }
    HRESULT Unexpected() { return Note(0, "another operation", 0); }

    Calls m_Calls;
    bool m_bStraightAlpha = false;
};

// Three columns: both regions from 0, the rear one alone from 16, and nothing from 32.
class BoardOperations : public testing::Test {
protected:
    // The front region is opaque red in BGRA and the rear one blue at alpha 100. With depths 2 and
    // 1 the front one is drawn first.
    BoardOperations() {
        Require(zel::CreateObject(drawer), "CreateObject");
        back.SetAlpha(100);
        back.Show(Picture::Solid(32, 48, kBlue));
        front.Show(Picture::Solid(16, 48, kRed));
    }

    Calls NextFrame(LONG redraw = 0) {
        EXPECT_OK(board.Target()->AdvanceShots(1));
        EXPECT_OK(board.Target()->RenderShot2(drawer->GetControllingUnknown(), redraw));
        Calls calls = drawer->TakeCalls();
        // Sorts by the text from the last space on, which is the left edge: 0, 16, 32. The sort is
        // stable because the order within a column matters, as a copy has to come before the blend
        // behind it. The order of the columns is left free.
        std::ranges::stable_sort(calls, {}, [](const std::string& call) { return call.substr(call.rfind(' ')); });
        return calls;
    }

    Board board;
    Region back = Client(board).AddRegion({0, 0, 32, 48}, 1);
    Region front = Client(board).AddRegion({0, 0, 16, 48}, 2);
    zel::ObjectPtr<CNotingBoard> drawer;
};

TEST_F(BoardOperations, DrawOnlyWhatHasChangedAndCanBeSeen) {
    const Calls everything{"copy 255 at 0", "blend 100 at 0", "copy 100 at 16", "clear at 32"};
    EXPECT_EQ(NextFrame(), everything);
    EXPECT_EQ(NextFrame(), Calls{});
    // Asking for a redraw brings the full list back although nothing has changed.
    EXPECT_EQ(NextFrame(1), everything);

    // UYVY has no alpha, so the front picture now hides the rear one and the blend at 0 falls
    // away. For the same reason the new rear picture below is drawn at 16 only.
    front.Show(Picture::Solid(16, 48, kRed), {.number = 3, .type = TitleShotDataType_UYVY});
    EXPECT_EQ(NextFrame(), Calls{"copy 255 at 0"});
    back.Show(Picture::Solid(32, 48, kGreen), {.number = 4});
    EXPECT_EQ(NextFrame(), Calls{"copy 100 at 16"});
}

TEST_F(BoardOperations, UnpremultiplyOnlyWhereLayersMeet) {
    drawer->AskForStraightAlpha();
    // Blending at 0 leaves premultiplied colours that have to be turned back. The lone layer at 16
    // can be copied straight, and the cleared column needs nothing.
    EXPECT_EQ(NextFrame(), (Calls{"copy 255 at 0", "blend 100 at 0", "unpremultiply at 0", "copy straight 100 at 16",
                                  "clear at 32"}));
}

TEST_F(BoardOperations, DoNotLeaveTheTargetsOwnFrameBehind) {
    EXPECT_EQ(board.Render().At(0, 0), kRed);
    front.Show(Picture::Solid(16, 48, kGreen), {.number = 1});
    // The green shot is taken up by a frame that the other board draws. The target's own frame
    // still holds red and has to catch up in the next call, though no new shot arrives for it.
    NextFrame();
    EXPECT_EQ(board.Render().At(0, 0), kGreen);

    // A frame call that finds nothing to draw with still moves on.
    front.Show(Picture::Solid(16, 48, kWhite), {.number = 3});
    EXPECT_OK(board.Target()->AdvanceShots(1));
    EXPECT_OK(board.Target()->RenderShot2(nullptr, 0));
    EXPECT_EQ(board.Render(0).At(0, 0), kWhite);
}

}  // namespace
}  // namespace zeltest
