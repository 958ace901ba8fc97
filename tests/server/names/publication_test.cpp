/*
 * Checks that a target can be found through the system's running object table while somebody holds
 * an entry for it. The board first has to allow registration. Each holder then brings its own item
 * name, which the tests look up in the table to reach the target and read its name.
 */
#include <algorithm>

#include "tests/server/names/name_scene.h"

namespace zeltest {
namespace {

std::wstring ItemNameOf(const zel::ZelComPtr<IUnknown>& holder) {
    BSTR name = nullptr;
    Require(As<ITitleServerTargetROTHolder>(holder)->GetROTItemName(&name), "GetROTItemName");
    return Taken(name);
}

// The name of the target that is published under the item name; nothing when there is no such entry.
std::optional<std::wstring> LookUp(const std::wstring& item) {
    zel::ZelComPtr<IRunningObjectTable> table;
    zel::ZelComPtr<IMoniker> moniker;
    zel::ZelComPtr<IUnknown> target;
    Require(GetRunningObjectTable(0, table.Put()), "GetRunningObjectTable");
    Require(CreateItemMoniker(L"!", item.c_str(), moniker.Put()), "CreateItemMoniker");
    // A missing entry is an expected outcome here, so it becomes an empty result, while a failure
    // in any of the other calls ends the test.
    if (table->GetObject(moniker.Get(), target.Put()) != S_OK) {
        return std::nullopt;
    }
    BSTR name = nullptr;
    Require(As<IZelTitleServerTargetName>(target)->GetTargetName(&name), "GetTargetName");
    return Taken(name);
}

TEST(Publication, IsOffUntilTheBoardAllowsIt) {
    const Board board;
    const auto publisher = board.As<IZelTitleServerTargetConnectROT>();
    // The output starts with a known pointer, which shows that a refused request leaves it alone.
    IUnknown* untouched = board.Target();
    EXPECT_RESULT(publisher->GetROTHolder(nullptr), E_POINTER);
    EXPECT_RESULT(publisher->GetROTHolder(&untouched), E_ACCESSDENIED);
    EXPECT_EQ(untouched, board.Target());
}

TEST(Publication, GivesEachHolderAnEntryThatLastsAsLongAsItDoes) {
    zel::ZelComPtr<IUnknown> first;
    zel::ZelComPtr<IUnknown> second;
    {
        // The board ends with this block, so the lookups below only succeed if the target outlasts
        // it.
        Board board;
        board.SetProperty(ZelServerTargetProperty_EnableROTRegistration, 1);
        ASSERT_OK(board.As<IZelTitleServerTargetName>()->SetTargetName(Bstr(L"Channel 1")));
        ASSERT_OK(board.As<IZelTitleServerTargetConnectROT>()->GetROTHolder(first.Put()));
        ASSERT_OK(board.As<IZelTitleServerTargetConnectROT>()->GetROTHolder(second.Put()));
    }
    const std::wstring firstItem = ItemNameOf(first);
    const std::wstring secondItem = ItemNameOf(second);
    // Turning every digit into X leaves the braces, dashes and group lengths to compare.
    // Lower-case digits would stay as they are and fail.
    std::wstring shape = firstItem;
    std::ranges::replace_if(
        shape, [](wchar_t c) { return std::wstring_view(L"0123456789ABCDEF").find(c) != std::wstring_view::npos; },
        L'X');
    EXPECT_EQ(shape, L"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    EXPECT_RESULT(As<ITitleServerTargetROTHolder>(first)->GetROTItemName(nullptr), E_POINTER);

    EXPECT_EQ(LookUp(firstItem), L"Channel 1");
    // Each entry goes with its own holder, so the second must still lead to the target after this.
    first.Release();
    EXPECT_EQ(LookUp(firstItem), std::nullopt);
    EXPECT_EQ(LookUp(secondItem), L"Channel 1");
    second.Release();
    EXPECT_EQ(LookUp(secondItem), std::nullopt);
}

}  // namespace
}  // namespace zeltest
