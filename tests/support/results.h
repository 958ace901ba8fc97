#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "framework/guid_text.h"

// Checks of HRESULTs that show them in hexadecimal when they fail.
#define EXPECT_RESULT(call, expected) EXPECT_PRED_FORMAT2(zeltest::IsResult, call, expected)
#define ASSERT_RESULT(call, expected) ASSERT_PRED_FORMAT2(zeltest::IsResult, call, expected)
#define EXPECT_OK(call) EXPECT_RESULT(call, S_OK)
#define ASSERT_OK(call) ASSERT_RESULT(call, S_OK)

namespace zeltest {

inline testing::AssertionResult IsResult(const char* call, const char* expectedName, HRESULT actual, HRESULT expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << call << " answered 0x" << zel::ToHexString(actual, 8) << ", not "
                                       << expectedName;
}

}  // namespace zeltest
