#include <gtest/gtest.h>

#include "framework/os_services.h"
#include "tests/support/child_process.h"

int main(int argc, char** argv) {
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, true, 0);
    testing::InitGoogleTest(&argc, argv);
    if (const auto exitCode = zeltest::CChildRole::PlayIfAsked(std::span(argv, argc))) {
        return *exitCode;
    }
    return RUN_ALL_TESTS();
}
