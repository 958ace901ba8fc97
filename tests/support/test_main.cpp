#include <gtest/gtest.h>

#include "framework/os_services.h"

int main(int argc, char** argv) {
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, true, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
