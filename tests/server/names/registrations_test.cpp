/*
 * Checks the callback objects that clients register under a region's name. A registrant brings a
 * holder that stands for its client, a listener and a component identifier, and the target keeps
 * the registration under the name's key. The tests list the entries, send notifications by entry
 * identifier, and watch registrations end when the client closes or the name is deleted. The
 * listener's reference count and the name's version show whether anything was left behind.
 */
#include <cstdlib>
#include <thread>

#include "framework/os_services.h"
#include "tests/server/names/name_scene.h"
#include "tests/support/import_redirect.h"

namespace zeltest {
namespace {

// Refuses the library blocks of one size, so that a request runs short of memory at one place after another.
size_t g_nRefusedSize = 0;

// Stands in for malloc while the redirect is active. Blocks of any other size still come from the
// real function, so that only the chosen allocation fails.
void* RefuseOneSize(size_t bytes) {
    return bytes == g_nRefusedSize ? nullptr : std::malloc(bytes);
}

// Records what it hears, then runs a hook that a test can set to act in the middle of the call.
class CListener : public zel::ZelComObjectRoot<CListener, &zel::CLINFO_NULL>,
                  public IZelTitleNamedRegionsNotificationCallback {
public:
    using Interfaces = zel::InterfaceList<IZelTitleNamedRegionsNotificationCallback>;

    STDMETHODIMP SendRegionCallbackNotification(BSTR NotificationStr) override {
        heard.emplace_back(NotificationStr);
        onCall();
        // The sender is still expected to get success, so a listener's failure must not travel
        // back to it.
        return E_FAIL;
    }

    Texts heard;
    std::function<void()> onCall = [] {};
};

// A client that registers callback objects.
struct Registrant {
    Registrant() { Require(zel::CreateObject(listener), "CreateObject"); }

    IUnknown* Listener() const { return listener->GetControllingUnknown(); }
    bool IsKeptByTarget() const {
        // Release returns the number of references left. The registrant holds one itself, so
        // anything above 1 belongs to someone else.
        Listener()->AddRef();
        return Listener()->Release() > 1;
    }

    zel::ZelComPtr<IZelResourceHolder> holder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    zel::ObjectPtr<CListener> listener;
    CLSID component = zel::OsCreateGuid();
};

// A copy of a listed entry that owns its text. An empty optional stands for a null string, which
// is not the same as an empty one.
struct Entry {
    CNamedRegionCallbackType type;
    GUID id;
    CLSID component;
    std::optional<std::wstring> text;
};

class CallbackRegistrations : public NameScene {
protected:
    HRESULT Register(Registrant& by, const wchar_t* name, BSTR text = nullptr,
                     CNamedRegionCallbackType type = NamedRegionCallbackType_Sound) const {
        return names->CreateRegionCallback(Bstr(name), type, &by.component, by.holder.Get(), by.Listener(), text);
    }

    std::vector<Entry> EntriesOf(const wchar_t* name) const {
        RegionCallbackListEntry* list = nullptr;
        LONG count = -1;
        Require(names->GetRegionCallbacksList(Bstr(name), &list, &count), "GetRegionCallbacksList");
        // The caller has to free the array as well as the strings in it. The array goes when this
        // pointer ends, and each text is taken over in the loop.
        const zel::TaskMemPtr<RegionCallbackListEntry> owned(list);
        std::vector<Entry> entries;
        for (const RegionCallbackListEntry& entry : std::span(list, count)) {
            entries.push_back({entry.Type, entry.Id, entry.Clsid,
                               entry.InitStr != nullptr ? std::optional(Taken(entry.InitStr)) : std::nullopt});
        }
        return entries;
    }

    Registrant one;
    Registrant other;
};

TEST_F(CallbackRegistrations, AreListedByKeyInOrderWithTheirTextsIntact) {
    // The length of 3 carries the zero in the middle, which a text that ends at its first zero
    // would lose.
    const std::wstring binary(L"a\0b", 3);
    zel::ZelComBSTR text;
    ASSERT_OK(text.Append(binary));
    ASSERT_OK(Register(one, L"Cam#1", text.Get(), NamedRegionCallbackType_Video));
    ASSERT_OK(Register(other, L"Cam#2", nullptr, NamedRegionCallbackType_CustomData));
    // A new record starts at version 1 and each registration adds one: 1 + 2 = 3.
    EXPECT_EQ(VersionOf(L"Cam#"), 3);

    // Any name with the same key reaches the list, even one that nobody registered under.
    const std::vector<Entry> entries = EntriesOf(L"Cam#7");
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].type, NamedRegionCallbackType_Video);
    EXPECT_TRUE(entries[0].component == one.component);
    EXPECT_EQ(entries[0].text, binary);
    EXPECT_EQ(entries[1].type, NamedRegionCallbackType_CustomData);
    EXPECT_TRUE(entries[1].component == other.component);
    EXPECT_EQ(entries[1].text, std::nullopt);
}

TEST_F(CallbackRegistrations, CarryANotificationToTheirOwnClientWithoutTheTargetsLock) {
    ASSERT_OK(Register(one, L"Cam"));
    ASSERT_OK(Register(other, L"Cam"));
    // The hook waits for another thread that calls into the board. If the target held its lock
    // during the notification, that thread would never get in and the test would hang. A call from
    // this same thread might not show it, because a lock can admit its owner again.
    other.listener->onCall = [&] { std::thread([&] { board.RegionCount(); }).join(); };
    // Registrations are listed in the order they were made, so the second entry belongs to the
    // second client.
    GUID id = EntriesOf(L"Cam").at(1).id;
    EXPECT_OK(names->SendRegionCallbackNotification(Bstr(L"Cam"), &id, Bstr(L"cue")));
    // A notification that matches no entry succeeds and reaches nobody. The component's identifier
    // does not do in place of the entry's own.
    EXPECT_OK(names->SendRegionCallbackNotification(Bstr(L"Nobody"), &id, Bstr(L"wrong name")));
    EXPECT_OK(names->SendRegionCallbackNotification(Bstr(L"Cam"), &other.component, Bstr(L"wrong identifier")));
    EXPECT_EQ(one.listener->heard, Texts{});
    EXPECT_EQ(other.listener->heard, Texts{L"cue"});
}

TEST_F(CallbackRegistrations, GoWithTheirClientOrTheirName) {
    // The first client registers three times and the second once, so closing the first has to
    // remove three entries from between and around the one that stays.
    for (Registrant* by : {&one, &one, &other, &one}) {
        ASSERT_OK(Register(*by, L"Cam"));
    }
    ASSERT_OK(one.holder->Close());
    // Closing the holder only marks the client as gone. This call makes the target drop what such
    // clients left.
    ASSERT_OK(board.As<IZelTitleServerTargetConnect>()->ReleaseLostOwners());
    // One for the new record, four registrations and three removals: the version also rises when
    // entries go.
    EXPECT_EQ(VersionOf(L"Cam"), 1 + 4 + 3);
    ASSERT_EQ(EntriesOf(L"Cam").size(), 1U);
    EXPECT_TRUE(EntriesOf(L"Cam")[0].component == other.component);
    // The toolkit's own thread may have been the one that cleaned up.
    EXPECT_TRUE(WaitUntil([&] { return !one.IsKeptByTarget(); }));
    EXPECT_TRUE(other.IsKeptByTarget());

    // No region uses the name, so the deletion takes the record and, with it, the target's
    // reference to the listener.
    ASSERT_OK(names->DeleteNamedContext(Bstr(L"Cam"), 1));
    EXPECT_FALSE(other.IsKeptByTarget());
    // Setting a value creates a new record. Its version starts at 1 again, and the old
    // registrations do not return.
    ASSERT_OK(names->SetMute(Bstr(L"Cam"), 0));
    EXPECT_EQ(VersionOf(L"Cam"), 1);
    EXPECT_TRUE(EntriesOf(L"Cam").empty());
}

TEST_F(CallbackRegistrations, ThatAreRefusedKeepNothing) {
    const Bstr name(L"Cam");
    constexpr auto kType = NamedRegionCallbackType_Sound;
    IUnknown* holder = one.holder.Get();
    // Each of these three calls leaves out one required argument: the component, the holder and
    // the listener.
    EXPECT_RESULT(names->CreateRegionCallback(name, kType, nullptr, holder, one.Listener(), nullptr), E_INVALIDARG);
    EXPECT_RESULT(names->CreateRegionCallback(name, kType, &one.component, nullptr, holder, nullptr), E_INVALIDARG);
    EXPECT_RESULT(names->CreateRegionCallback(name, kType, &one.component, holder, nullptr, nullptr), E_INVALIDARG);
    EXPECT_RESULT(names->SendRegionCallbackNotification(name, nullptr, name), E_INVALIDARG);
    EXPECT_RESULT(Register(one, L""), E_OUTOFMEMORY);
    EXPECT_RESULT(Register(one, L"RAux Cam"), E_OUTOFMEMORY);
    // A closed holder stands for no client any more, so the registration is refused and the target
    // must not keep the listener.
    ASSERT_OK(one.holder->Close());
    EXPECT_TRUE(FAILED(Register(one, L"Cam")));
    EXPECT_FALSE(one.IsKeptByTarget());

    // Both outputs start with stale values, so the null and the zero below have to be written by
    // the failing call.
    RegionCallbackListEntry stale{};
    RegionCallbackListEntry* list = &stale;
    LONG count = 1;
    EXPECT_RESULT(names->GetRegionCallbacksList(name, &list, &count), E_OUTOFMEMORY);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_RESULT(names->GetRegionCallbacksList(name, nullptr, &count), E_POINTER);
    EXPECT_RESULT(names->GetRegionCallbacksVersion(name, nullptr), E_POINTER);
}

// The list is made after the lock: wherever memory runs short there, the request is refused and nothing is left.
TEST_F(CallbackRegistrations, ThatCannotBeListedForWantOfMemoryAreRefused) {
    for (int k = 0; k < 5; ++k) {
        ASSERT_OK(Register(one, L"Cam"));
    }
    for (const size_t size : {8, 16, 32, 64}) {
        SCOPED_TRACE(size);
        RegionCallbackListEntry* list = nullptr;
        LONG count = -1;
        // The size is set before the redirect begins, because the replacement reads it at every
        // allocation.
        g_nRefusedSize = size;
        {
            // The redirect ends with this block, so the checks and the next round run with the
            // real function.
            const CImportRedirect shortage(L"ZelTavrix.dll", "malloc", RefuseOneSize);
            EXPECT_RESULT(names->GetRegionCallbacksList(Bstr(L"Cam"), &list, &count), E_OUTOFMEMORY);
        }
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
    }
    // Failing to list the registrations must not cost any of them.
    EXPECT_EQ(EntriesOf(L"Cam").size(), 5U);
}

TEST_F(CallbackRegistrations, AreReportedWithTheOtherRecordsOfLiveOwners) {
    const Region region = AddNamed(L"Cam", {0, 0, 8, 8}, 1);
    ASSERT_OK(Register(one, L"Cam"));
    ASSERT_OK(Register(other, L"Cam"));
    // The same client asks twice, yet the report below shows a single keep-alive.
    ASSERT_OK(names->KeepPictureAlive3(Bstr(L"Cam"), one.holder.Get()));
    ASSERT_OK(names->KeepPictureAlive3(Bstr(L"Cam"), one.holder.Get()));
    // The second client's registration must be missing from the report, since its owner is gone.
    ASSERT_OK(other.holder->Close());

    const auto owners = board.As<IZelResourceServerOwnersInfo>();
    const auto report = Create<IZelResourcesOwnersInfoCollection>(zeltk::CLINFO_ZelResourcesOwnersInfoCollection.clsid);
    EXPECT_RESULT(owners->GetOwnersInfo(nullptr), E_INVALIDARG);
    ASSERT_OK(owners->GetOwnersInfo(report.Get()));
    Texts reported;
    std::vector<GUID> ids;
    GUID id{};
    // The number of entries read so far is the next index, and the first index without an entry
    // ends the loop.
    for (BSTR name = nullptr; report->GetOwnerInfo(ids.size(), &id, nullptr, nullptr, &name) == S_OK;) {
        reported.push_back(Taken(name));
        ids.push_back(id);
    }
    // The region, the client's connection, one registration and one keep-alive.
    ASSERT_EQ(reported, (Texts{L"Cam", L"", L"", L""}));
    // The last two entries have the same owner, the first registrant, and the scene's own
    // connection belongs to another.
    EXPECT_TRUE(ids[1] != ids[2] && ids[2] == ids[3]);
}

}  // namespace
}  // namespace zeltest
