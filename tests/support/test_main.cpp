#include <gtest/gtest.h>

#include "framework/os_services.h"
#include "tests/support/child_process.h"

namespace {

// Wine ends a thread that overflows its stack without a word, and with it the test as if it had passed.
LONG WINAPI FailOnStackOverflow(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        TerminateProcess(GetCurrentProcess(), EXCEPTION_STACK_OVERFLOW);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
    AddVectoredExceptionHandler(1, FailOnStackOverflow);
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, true, 0);
    testing::InitGoogleTest(&argc, argv);
    if (const auto exitCode = zeltest::CChildRole::PlayIfAsked(std::span(argv, argc))) {
        return *exitCode;
    }
    return RUN_ALL_TESTS();
}
