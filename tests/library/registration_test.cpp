#include "framework/registration.h"

#include <olectl.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "framework/com_module.h"
#include "framework/guid_text.h"
#include "framework/os_services.h"
#include "framework/scope_exit.h"
#include "interfaces/title_interfaces.h"
#include "tests/library/library_file.h"
#include "tests/support/child_process.h"
#include "tests/support/import_redirect.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

// Every key by its path, and every value by its key's path, '@' and its name.
using Snapshot = std::map<std::string, std::string>;

zel::UniqueKey OpenKey(const std::string& path, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, access, &key);
    return zel::UniqueKey(key);
}

void ReadTree(const std::string& path, Snapshot& snapshot) {
    const zel::UniqueKey key = OpenKey(path);
    if (!key) {
        return;
    }
    snapshot[path] = "";
    for (DWORD i = 0;; ++i) {
        std::array<char, MAX_PATH> name{};
        std::array<BYTE, 1024> data{};
        DWORD nameSize = name.size();
        DWORD dataSize = data.size() - 1;
        if (RegEnumValueA(key.get(), i, name.data(), &nameSize, nullptr, nullptr, data.data(), &dataSize) != 0) {
            break;
        }
        snapshot[path + "@" + name.data()] = reinterpret_cast<const char*>(data.data());
    }
    std::array<char, MAX_PATH> child{};
    for (DWORD i = 0; RegEnumKeyA(key.get(), i, child.data(), child.size()) == ERROR_SUCCESS; ++i) {
        ReadTree(path + "\\" + child.data(), snapshot);
    }
}

Snapshot Read(const std::vector<std::string>& paths) {
    Snapshot snapshot;
    for (const std::string& path : paths) {
        ReadTree(path, snapshot);
    }
    return snapshot;
}

std::string ClassKey(const CLSID& clsid) {
    return "CLSID\\" + zel::GuidToString(clsid);
}

// All that the registry is to hold for a class.
Snapshot RegisteredClass(const CLSID& clsid, const std::string& name, const std::filesystem::path& module) {
    const std::string key = ClassKey(clsid);
    const std::string server = key + "\\InprocServer32";
    return {{key, ""},
            {key + "@", name + " Class"},
            {server, ""},
            {server + "@", module.generic_string()},
            {server + "@ThreadingModel", "Both"}};
}

DWORD RunRegsvr32(const std::wstring& options) {
    return CChildProcess(L"regsvr32 /s " + options + L" \"" + LibraryPath().native() + L"\"").Wait();
}

// What is left of the library, found by the names and identifiers that its entries carry.
std::vector<std::string> TracesIn(const Snapshot& snapshot) {
    const std::vector<std::string> marks{"ZelTavrix.dll",
                                         "ZelTitleTarget",
                                         "ZelTitleServer",
                                         "ZelTitleRegion",
                                         zel::GuidToString(LIBID_ZelTavrixLib),
                                         zel::GuidToString(IID_IZelTitleTarget)};
    std::vector<std::string> traces;
    for (const auto& [path, value] : snapshot) {
        // A folder of the build may have the library's name too, so of a path only the file counts.
        const std::string entry = path + "=" + value.substr(value.find_last_of("/\\") + 1);
        if (std::ranges::any_of(marks, [&](const std::string& mark) { return entry.find(mark) != entry.npos; })) {
            traces.push_back(entry);
        }
    }
    return traces;
}

TEST(SerialRegistration, Regsvr32RegistersTheLibraryAndRemovesEveryTrace) {
    const std::vector<std::string> roots{"CLSID", "Interface", "TypeLib"};
    const zel::ScopeExit restore([] { EXPECT_EQ(RunRegsvr32(L""), 0U); });
    ASSERT_EQ(RunRegsvr32(L"/u"), 0U);
    const Snapshot without = Read(roots);
    EXPECT_EQ(TracesIn(without), std::vector<std::string>{});

    ASSERT_EQ(RunRegsvr32(L""), 0U);
    Snapshot with = Read(roots);
    const std::string proxyClass = with["Interface\\" + zel::GuidToString(IID_IZelTitleTarget) + "\\ProxyStubClsid32@"];
    const auto isOurProxy = [&](const auto& entry) {
        return entry.first.ends_with("\\ProxyStubClsid32@") && entry.second == proxyClass;
    };
    EXPECT_EQ(std::ranges::count_if(with, isOurProxy), 103);
    EXPECT_EQ(with["CLSID\\" + proxyClass + "\\InProcServer32@"], LibraryPath().string());
    EXPECT_EQ(with["TypeLib\\" + zel::GuidToString(LIBID_ZelTavrixLib) + "\\1.0@"], "ZelTavrix 1.0 Type Library");

    const std::pair<CLSID, std::string> classes[] = {{CLSID_ZelTitleTarget, "ZelTitleTarget"},
                                                     {CLSID_ZelTitleServerTarget, "ZelTitleServerTarget"},
                                                     {CLSID_ZelTitleTargetVekHelper, "ZelTitleTargetVekHelper"}};
    for (const auto& [clsid, name] : classes) {
        EXPECT_EQ(Read({ClassKey(clsid)}), RegisteredClass(clsid, name, LibraryPath()));
    }

    for (const char* attempt : {"registered", "not registered"}) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(RunRegsvr32(L"/u"), 0U);
        EXPECT_TRUE(Read(roots) == without);
    }
}

// Makes a registry function answer ERROR_ACCESS_DENIED to this program until the result goes. Wine enforces no access
// rights on keys, so a refusal has to be put into the import table.
CImportRedirect Deny(const char* function) {
    return {nullptr, function, +[]() -> LSTATUS { return ERROR_ACCESS_DENIED; }};
}

std::wstring pretendedPath;

// As the system does, it cuts a path short to fit and then answers the size of the buffer.
DWORD WINAPI GetPretendedPath(HMODULE /*module*/, wchar_t* buffer, DWORD size) {
    buffer[pretendedPath.copy(buffer, size - 1)] = L'\0';
    return std::min<DWORD>(pretendedPath.size(), size);
}

// A module of two classes whose identifiers are new in each test.
class ClassKeys : public testing::Test {
protected:
    void TearDown() override { EXPECT_OK(m_Module.UnregisterServer()); }

    std::string KeyOf(size_t index) const { return ClassKey(m_Records.at(index).clsid); }

    static void Write(const std::string& path) {
        ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, path.c_str(), "Old", REG_SZ, "1", 2), ERROR_SUCCESS);
    }

    const std::array<zel::_CLINFO, 2> m_Records{{{zel::OsCreateGuid(), "", "Lamp"}, {zel::OsCreateGuid(), "", "Bell"}}};
    const std::array<zel::_CLMAP_ENTRY, 2> m_Map{{{m_Records.data(), nullptr}, {&m_Records[1], nullptr}}};
    const zel::ZelComModule m_Module{m_Map};
};

TEST_F(ClassKeys, ReplaceWhateverAnEarlierVersionLeft) {
    Write(KeyOf(0));
    Write(KeyOf(0) + "\\ProgID\\Deep\\Deeper");
    ASSERT_OK(m_Module.DllRegisterServer());
    ASSERT_OK(m_Module.DllRegisterServer());

    EXPECT_EQ(Read({KeyOf(0)}), RegisteredClass(m_Records[0].clsid, "Lamp", zel::GetOwnModulePath()));
    EXPECT_EQ(Read({KeyOf(1)})[KeyOf(1) + "@"], "Bell Class");

    ASSERT_OK(m_Module.DllUnregisterServer());
    EXPECT_EQ(Read({KeyOf(0), KeyOf(1)}), Snapshot{});
}

TEST_F(ClassKeys, ThatCannotBeDeletedFailTheRemoval) {
    for (const char* below : {"", "\\Child"}) {
        SCOPED_TRACE(below);
        Write(KeyOf(0) + below);
        const auto denied = Deny("RegDeleteKeyA");
        EXPECT_RESULT(m_Module.DllUnregisterServer(), SELFREG_E_CLASS);
    }
}

TEST_F(ClassKeys, ThatCannotBeWrittenEndTheRegistration) {
    const auto denied = Deny("RegSetValueExA");
    EXPECT_RESULT(m_Module.DllRegisterServer(), SELFREG_E_CLASS);
    EXPECT_TRUE(OpenKey(KeyOf(0)));
    EXPECT_FALSE(OpenKey(KeyOf(1)));
}

TEST_F(ClassKeys, NeverNameAnotherFileThanTheModule) {
    const CImportRedirect pretended(nullptr, "GetModuleFileNameW", GetPretendedPath);
    const std::wstring longest = L"C:\\" + std::wstring(MAX_PATH - 8, L'a') + L".dll";
    pretendedPath = longest;
    ASSERT_OK(m_Module.DllRegisterServer());

    // The last path has half a character, which no code page can hold.
    for (const std::wstring& path : {longest + L"x", longest + longest, std::wstring(L"C:\\\xD800.dll")}) {
        SCOPED_TRACE(path.size());
        pretendedPath = path;
        EXPECT_RESULT(m_Module.DllRegisterServer(), SELFREG_E_CLASS);
        EXPECT_EQ(Read({KeyOf(0)}), RegisteredClass(m_Records[0].clsid, "Lamp", longest));
    }
}

TEST_F(ClassKeys, AreNotDeletedByAnEmptyName) {
    Write(KeyOf(0) + "\\Child");
    EXPECT_RESULT(zel::DeleteRegKeyRecursive(OpenKey(KeyOf(0), KEY_ALL_ACCESS).get(), ""), E_INVALIDARG);
    EXPECT_TRUE(OpenKey(KeyOf(0) + "\\Child"));
}

}  // namespace
}  // namespace zeltest
