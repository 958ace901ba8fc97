#include "tests/support/child_process.h"

#include <gtest/gtest.h>

// Tests elsewhere lean on these promises: a child that fails or lingers unnoticed would make them pass for nothing.
namespace zeltest {
namespace {

const CChildRole kChecker("checker", [](CChannel& parent, const Arguments& arguments) {
    EXPECT_EQ(parent.Receive(), arguments.at(1));
});

const CChildRole kSleeper("sleeper", [](CChannel& /*parent*/, const Arguments& /*arguments*/) { Sleep(INFINITE); });

const CChildRole kParentOfSleeper("parent of sleeper", [](CChannel& parent, const Arguments& /*arguments*/) {
    const CChildProcess sleeper(kSleeper);
    parent.Send(std::to_string(sleeper.Id()));
    parent.WaitUntilClosed();
});

DWORD ExitCodeAfterSending(const std::string& message) {
    CChildProcess child(kChecker, {"", "two \"words\""});
    child.Channel().Send(message);
    return child.Wait();
}

TEST(ChildProcess, ReportsAFailedCheckInItsExitCode) {
    EXPECT_EQ(ExitCodeAfterSending("two \"words\""), 0U);
    EXPECT_EQ(ExitCodeAfterSending("a failure that this test provokes"), 1U);
}

TEST(ChildProcess, EndsWithAParentThatIsKilled) {
    CChildProcess child(kParentOfSleeper);
    const zel::UniqueHandle grandchild(OpenProcess(SYNCHRONIZE, FALSE, std::stoul(child.Channel().Receive())));
    ASSERT_TRUE(grandchild);

    child.Kill();
    EXPECT_EQ(child.Wait(), CChildProcess::kKilled);
    EXPECT_EQ(child.Channel().Receive(), "");
    EXPECT_EQ(WaitForSingleObject(grandchild.get(), 60'000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace zeltest
