#include "framework/com_bstr.h"

#include <oleauto.h>

#include "tests/support/results.h"

namespace zel {
namespace {

using namespace std::string_view_literals;

TEST(ComBstr, NullAndEmptyAreEqualButDistinct) {
    const ZelComBSTR null(static_cast<const wchar_t*>(nullptr));
    const ZelComBSTR empty(L"");
    EXPECT_EQ(null.Get(), nullptr);
    EXPECT_NE(empty.Get(), nullptr);
    EXPECT_EQ(ZelComBSTR(L""sv).Get(), nullptr);
    EXPECT_TRUE(null == empty);
    EXPECT_TRUE(EqualWStr(nullptr, L""));
    EXPECT_FALSE(EqualWStr(L"Cam", L"cam"));
}

TEST(ComBstr, CopiesKeepEveryByteWhileTextsEndAtTheFirstZero) {
    ZelComBSTR odd;
    *odd.Put() = SysAllocStringByteLen("a\0\0\0b", 5);
    const ZelComBSTR copy = odd;
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(copy.Get()), SysStringByteLen(copy.Get())), "a\0\0\0b"sv);
    EXPECT_TRUE(copy != L"a");
    EXPECT_EQ(ZelComBSTR(L"ab\0cd"sv).View(), L"ab");
}

TEST(ComBstr, AppendsOrLeavesTheStringAlone) {
    ZelComBSTR text;
    EXPECT_OK(text.Append(L""));
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_OK(text.Append(L"unused", 0));
    EXPECT_NE(text.Get(), nullptr);
    EXPECT_OK(text.Append(L"ab"));
    EXPECT_OK(text.Append(L"\0c"sv));
    EXPECT_RESULT(text.Append(L"x", -1), E_INVALIDARG);
    EXPECT_EQ(text.View(), L"ab\0c"sv);
}

TEST(ComBstr, CanBeAssignedItsOwnText) {
    ZelComBSTR text(L"RAux Cam");
    BSTR before = text.Get();
    text = before;
    EXPECT_EQ(text.Get(), before);
    text = before + 5;
    EXPECT_EQ(text.View(), L"Cam");
}

}  // namespace
}  // namespace zel
