/*
 * Tests who decides a request about a region's name once a scripted callback object, here called
 * the board, is attached to the target. Each Request carries a call, its description and the two
 * results that the target gives by itself. BoardFirst builds the table of requests on its own
 * buffers, and the first test runs it without callbacks and then with them. S_FALSE from the
 * callback hands the request back to the target, and the other answers tried reach the caller
 * unchanged. The remaining tests cover requests without a name, switch times, listings, input
 * names, the watchdog and replaced callbacks.
 */
#include <thread>

#include "tests/server/names/scripted_board.h"

namespace zeltest {
namespace {

using Names = IZelTitleServerNamedRegions;
using Inputs = IZelTitleServerIOSettings;
using Levels = IZelTitleServerIOLevels;
using Defaults = IZelTitleServerDefaults;
using zel::kNotFound;

// A request about a name, how the board is to see it, and what the target answers by itself.
struct Request {
    // Parameters are deduced from the method pointer alone. type_identity_t keeps the arguments
    // out of deduction, so a literal such as 77 is converted to the method's own parameter type
    // instead of clashing with it. Both lambdas copy the arguments, so a pointer among them must
    // outlive the request.
    template <class Interface, class... Parameters>
    Request(const char* methodName, HRESULT (Interface::*method)(BSTR, Parameters...), HRESULT known, HRESULT unknown,
            std::type_identity_t<Parameters>... arguments)
        : make([=](const Board& board, BSTR name) { return (*board.As<Interface>().*method)(name, arguments...); }),
          describe([=](BSTR name) { return DescribeCall(methodName, name, arguments...); }),
          forKnownName(known),
          forUnknownName(unknown) {}

    // The name is left open so that one request can be made for a known and for an unknown name.
    std::function<HRESULT(const Board&, BSTR)> make;
    // Gives the text that the scripted board is expected to log for the same call. With a null
    // name it only labels a failure.
    std::function<std::wstring(BSTR)> describe;
    HRESULT forKnownName;
    HRESULT forUnknownName;
};

class BoardFirst : public NameScene {
protected:
    // The members are initialised before this body runs, so the region "Cam" already exists when
    // shot 0 is rendered.
    BoardFirst() { board.Render(); }

    // The requests keep addresses of the fixture's members and share them, so a later request may
    // overwrite an earlier one's output. The tests compare results and logged calls, not these
    // outputs. GetRegionSoundInputDefaultID appears twice because two interfaces offer it.
    std::vector<Request> Requests() {
        LONG* a = &numbers[0];
        LONG* b = &numbers[1];
        LONG* c = &numbers[2];
        return {
            {"GetPreviewRegionShot", &Names::GetPreviewRegionShot, S_OK, kNotFound, 4, 2, TitleShotDataType_BGRA, 32,
             pixels},
            {"GetSoundRegionLevels", &Names::GetSoundRegionLevels, S_OK, kNotFound, 1, a, b, c, &level},
            {"GetRegionStats", &Names::GetRegionStats, S_OK, S_OK, &stats},
            {"AnimateRegionAlfa", &Names::AnimateRegionAlfa, S_OK, S_OK, 30, -4, 50},
            {"AnimateRegionVolume", &Names::AnimateRegionVolume, S_OK, S_OK, 0.5, -4, 50},
            {"SetAlfa", &Names::SetAlfa, S_OK, S_OK, 77},
            {"SetMute", &Names::SetMute, S_OK, S_OK, 1},
            {"SetVolume", &Names::SetVolume, S_OK, S_OK, 2.5},
            {"GetRegionStatsExt", &Inputs::GetRegionStatsExt, S_OK, kNotFound, &bits[0], &bits[1]},
            {"SetGenlockRegion", &Inputs::SetGenlockRegion, E_INVALIDARG, kNotFound},
            {"GetRegionVideoInputsCount", &Inputs::GetRegionVideoInputsCount, S_OK, kNotFound, a},
            {"GetRegionVideoInputInfo", &Inputs::GetRegionVideoInputInfo, E_INVALIDARG, kNotFound, 1, text.Put(), a},
            {"GetRegionSoundInputsCount", &Inputs::GetRegionSoundInputsCount, S_OK, kNotFound, a},
            {"GetRegionSoundInputInfo", &Inputs::GetRegionSoundInputInfo, S_OK, kNotFound, 1, text.Put(), a, b},
            {"GetRegionVideoInput", &Inputs::GetRegionVideoInput, E_INVALIDARG, kNotFound, a},
            {"SetRegionVideoInput", &Inputs::SetRegionVideoInput, E_INVALIDARG, kNotFound, 3, 40},
            {"GetMaxSwitchVideoInputDelay", &Inputs::GetMaxSwitchVideoInputDelay, E_INVALIDARG, kNotFound, 3, 4, a},
            {"GetRegionSoundInput", &Inputs::GetRegionSoundInput, S_OK, kNotFound, a},
            {"SetRegionSoundInput", &Inputs::SetRegionSoundInput, S_OK, S_OK, 1, 40},
            {"GetMaxSwitchSoundInputDelay", &Inputs::GetMaxSwitchSoundInputDelay, S_OK, kNotFound, 3, 4, a},
            {"GetRegionSoundInputLevel", &Levels::GetRegionSoundInputLevel, S_OK, S_OK, 1, &level, a},
            {"GetRegionSoundInputDefaultID", &Levels::GetRegionSoundInputDefaultID, S_OK, S_OK, a},
            {"GetRegionSoundInputDefaultID", &Defaults::GetRegionSoundInputDefaultID, S_OK, S_OK, a},
            {"GetRegionVideoInputDefaultID", &Defaults::GetRegionVideoInputDefaultID, E_INVALIDARG, kNotFound, a},
            {"GetRegionSoundDefaults", &Defaults::GetRegionSoundDefaults, S_OK, S_OK, a, &level},
        };
    }

    // Expects the target's own results, so it fits when no callback is attached or when the
    // callback answers S_FALSE.
    void ExpectOwnAnswers(const Request& request) {
        EXPECT_RESULT(request.make(board, Bstr(L"Cam")), request.forKnownName);
        EXPECT_RESULT(request.make(board, Bstr(L"Nobody")), request.forUnknownName);
        // The requests hold the pointer that Put() gave when the table was built, so Put() does
        // not run again between calls. The string has to be released here before another request
        // writes to it.
        text.Clear();
        // Requests such as SetAlfa succeed for an unknown name. Deleting the context keeps what
        // they set from reaching the next request. This has to succeed after a kNotFound as well.
        EXPECT_OK(names->DeleteNamedContext(Bstr(L"Nobody"), 1));
    }

    const Region region = AddNamed(L"Cam", {0, 0, 8, 8}, 1);
    LONG numbers[3]{};
    ULONG bits[2]{};
    // Matches the preview request: 4 by 2 pixels of four bytes make 32. A larger request needs a
    // larger array.
    BYTE pixels[32]{};
    double level = 0;
    CNamedRegionStats stats{};
    zel::ZelComBSTR text;
};

TEST_F(BoardFirst, EveryAnswerOfTheBoardIsFinalExceptThatItDeclines) {
    // This pass confirms the table before a callback exists, so the S_FALSE pass below compares
    // with results already checked.
    for (const Request& request : Requests()) {
        SCOPED_TRACE(testing::PrintToString(request.describe(nullptr)));
        ExpectOwnAnswers(request);
    }

    const auto callbacks = CScriptedBoard::AttachTo(board);
    // It would never get in if the board were called under the target's lock.
    callbacks->onCall = [&] { std::thread([&] { board.RegionCount(); }).join(); };
    for (const Request& request : Requests()) {
        SCOPED_TRACE(testing::PrintToString(request.describe(nullptr)));
        // A success, a failure and a success code that is neither S_OK nor S_FALSE. The last shows
        // that S_FALSE is not just treated like any other unusual success.
        for (const HRESULT answer : {S_OK, E_ABORT, HRESULT{2}}) {
            callbacks->answer = answer;
            callbacks->calls.clear();
            EXPECT_RESULT(request.make(board, Bstr(L"Nobody")), answer);
            EXPECT_EQ(callbacks->calls, Texts{request.describe(Bstr(L"Nobody"))});
            // The target must not have acted as well, not even for SetAlfa, which by itself
            // accepts an unknown name.
            EXPECT_EQ(VersionOf(L"Nobody"), 0);
        }
        callbacks->answer = S_FALSE;
        ExpectOwnAnswers(request);
        // One call is left from the last round of the loop above, which cleared the list before
        // its request. "Cam" and "Nobody" add two, and DeleteNamedContext is not logged: 1 + 2 =
        // 3.
        EXPECT_EQ(callbacks->calls.size(), 3U);
    }
}

// Both calls reach the callback with a null name, and GetSoundLevels arrives there as
// GetSoundRegionLevels.
TEST_F(BoardFirst, TheRequestsWithoutANameFollowTheSameRule) {
    const auto callbacks = CScriptedBoard::AttachTo(board);
    const auto output = board.As<IZelTitleServerPreview>();
    BSTR genlock = nullptr;
    for (const auto& [answer, expected] : {std::pair(E_ABORT, E_ABORT), std::pair(S_FALSE, S_OK)}) {
        callbacks->answer = answer;
        callbacks->calls.clear();
        EXPECT_RESULT(inputs->GetGenlockRegion(&genlock), expected);
        EXPECT_RESULT(output->GetSoundLevels(1, &numbers[0], &numbers[1], &numbers[2], &level), expected);
        EXPECT_EQ(
            callbacks->calls,
            (Texts{DescribeCall("GetGenlockRegion", nullptr, &genlock),
                   DescribeCall("GetSoundRegionLevels", nullptr, 1, &numbers[0], &numbers[1], &numbers[2], &level)}));
    }
    // No genlock region was set, so the target's own S_OK leaves the pointer null too and there is
    // no string to free.
    EXPECT_EQ(genlock, nullptr);
}

TEST_F(BoardFirst, TheBoardIsToldTheGlobalShotOfASwitchThatCountsFromNow) {
    // With the shot from the constructor this makes ten, 0 to 9, so the next is 10. A delay of -5
    // becomes 10 + 5 = 15 and 0 becomes 10, while the positive 40 in the table is passed on as it
    // is.
    board.Render(9);
    const auto callbacks = CScriptedBoard::AttachTo(board);
    EXPECT_OK(inputs->SetRegionVideoInput(Bstr(L"In"), 3, -5));
    EXPECT_OK(inputs->SetRegionSoundInput(Bstr(L"In"), 4, 0));
    EXPECT_EQ(callbacks->calls, (Texts{L"SetRegionVideoInput In 3 15", L"SetRegionSoundInput In 4 10"}));
}

TEST_F(BoardFirst, TheBoardsNamesAreListedBeforeTheTargetsWhateverItAnswers) {
    const auto callbacks = CScriptedBoard::AttachTo(board);
    callbacks->ownNames = {L"SDI 1", L"SDI 2"};
    callbacks->answer = E_FAIL;
    for (const bool extended : {false, true}) {
        EXPECT_EQ(NameList(8, extended), (Texts{L"SDI 1", L"SDI 2", L"Cam"}));
        // With room for two, the board's names fill the list and "Cam" drops out.
        EXPECT_EQ(NameList(2, extended), callbacks->ownNames);
        EXPECT_EQ(NameCount(extended), 4);
    }
}

TEST_F(BoardFirst, AnInputsNameIsLookedForAmongTheBoardsInputs) {
    const auto callbacks = CScriptedBoard::AttachTo(board);
    // Input 7 is in this list and gets its name from the board. Input 5 is not, so the target
    // answers although the callback would say S_OK: E_INVALIDARG for "Cam", kNotFound for the
    // video input of "Nobody".
    callbacks->inputIds = {3, 7};
    const Bstr name(L"Cam");
    for (const auto method : {&Inputs::GetRegionVideoInputName, &Inputs::GetRegionSoundInputName}) {
        callbacks->answer = S_OK;
        EXPECT_OK((*inputs.*method)(name, 7, text.Put()));
        EXPECT_EQ(text.View(), L"Input 7");
        EXPECT_RESULT((*inputs.*method)(name, 5, text.Put()), E_INVALIDARG);
        callbacks->answer = E_ABORT;
        EXPECT_RESULT((*inputs.*method)(name, 7, text.Put()), E_ABORT);
        callbacks->answer = S_FALSE;
        EXPECT_RESULT((*inputs.*method)(name, 7, text.Put()), E_INVALIDARG);
    }
    callbacks->answer = S_OK;
    EXPECT_RESULT(inputs->GetRegionVideoInputName(Bstr(L"Nobody"), 5, text.Put()), kNotFound);
    EXPECT_OK(inputs->GetRegionSoundInputName(Bstr(L"Nobody"), 1, text.Put()));
    EXPECT_EQ(text.View(), L"Mono2");
}

TEST_F(BoardFirst, TheWatchDogAndTheCaptureObjectsAreTheBoardsAlone) {
    const auto watchDog = board.As<IZelTitleServerTargetWatchDog>();
    const auto names3 = board.As<IZelTitleServerNamedRegions3>();
    // Starts at a value other than -1, so the check below proves that the call wrote to it.
    ZelTitleTargetWatchDogState state = ZelTitleTargetWatchDog_Active;
    EXPECT_RESULT(watchDog->SetWatchDogTimeout(1000), E_ACCESSDENIED);
    EXPECT_RESULT(watchDog->GetWatchDogStatus(nullptr), E_POINTER);
    EXPECT_OK(watchDog->GetWatchDogStatus(&state));
    EXPECT_EQ(state, -1);
    EXPECT_RESULT(names3->GetExternalCaptureObjectName(Bstr(L"Cam"), text.Put()), E_ACCESSDENIED);

    const auto callbacks = CScriptedBoard::AttachTo(board);
    EXPECT_OK(names3->GetExternalCaptureObjectName(Bstr(L"RAux Cam#1"), text.Put()));
    EXPECT_EQ(text.View(), L"Grabber of Cam#1");
    callbacks->answer = S_FALSE;
    // Here S_FALSE goes through to the caller, because the target has no answer of its own to fall
    // back on.
    EXPECT_RESULT(watchDog->SetWatchDogTimeout(1000), S_FALSE);
    EXPECT_RESULT(watchDog->GetWatchDogStatus(&state), S_FALSE);
    EXPECT_EQ(callbacks->calls, (Texts{DescribeCall("SetWatchDogTimeout", nullptr, 1000),
                                       DescribeCall("GetWatchDogStatus", nullptr, &state)}));
}

// The second object takes over the defaults callback only, so the first keeps answering for names
// and levels. Distinct error codes tell which of the two was asked.
TEST_F(BoardFirst, ANewObjectReplacesOnlyTheCallbacksThatItOffers) {
    const auto first = CScriptedBoard::AttachTo(board);
    const auto second = CScriptedBoard::AttachTo(board, __uuidof(IZelTitleServerDefaultsCallback));
    first->answer = E_ABORT;
    second->answer = E_PENDING;
    // Neither an object that offers none of the callbacks nor a null pointer detaches what is
    // already attached.
    CScriptedBoard::AttachTo(board, IID_NULL);
    ASSERT_OK(board.As<IZelTitleServerSetExternalCallback>()->SetExternalCallback(nullptr));

    const auto defaults = board.As<Defaults>();
    EXPECT_RESULT(defaults->GetRegionVideoInputDefaultID(Bstr(L"Cam"), &numbers[0]), E_PENDING);
    EXPECT_RESULT(names->SetMute(Bstr(L"Cam"), 1), E_ABORT);
    // This one goes to the callback for levels.
    EXPECT_RESULT(defaults->GetRegionSoundInputDefaultID(Bstr(L"Cam"), &numbers[0]), E_ABORT);
}

}  // namespace
}  // namespace zeltest
