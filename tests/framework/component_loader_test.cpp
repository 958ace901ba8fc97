#include "framework/component_loader.h"

#include <comcat.h>

#include <filesystem>

#include "framework/module_cache.h"
#include "framework/module_path.h"
#include "framework/os_services.h"
#include "tests/support/results.h"

namespace zel {
namespace {

// A class of the test's own, whose server path is stored exactly as given.
class CRegisteredClass {
public:
    CRegisteredClass(DWORD type, std::string_view path) {
        const std::string key = "CLSID\\" + GuidToString(m_Clsid) + "\\InprocServer32";
        HKEY opened = nullptr;
        EXPECT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &opened), ERROR_SUCCESS);
        RegSetValueExA(UniqueKey(opened).get(), nullptr, 0, type, reinterpret_cast<const BYTE*>(path.data()),
                       static_cast<DWORD>(path.size()));
    }
    ~CRegisteredClass() { UnregisterClsid(GuidToString(m_Clsid).c_str()); }

    const CLSID& Clsid() const { return m_Clsid; }

private:
    CLSID m_Clsid = OsCreateGuid();
};

TEST(ComponentLoader, CreatesAClassFromItsRegisteredDll) {
    ZelComPtr<ICatInformation> manager;
    EXPECT_OK(CreateFromDllByClsid(manager, CLSID_StdComponentCategoriesMgr));
    EXPECT_TRUE(manager);

    EXPECT_RESULT(CreateFromDllByClsid(manager, OsCreateGuid()), kFileNotFound);
    EXPECT_TRUE(manager) << "a class that is not registered leaves the holder alone";
    EXPECT_RESULT(CreateFromDllByClsid(manager, CRegisteredClass(REG_SZ, "missing.dll").Clsid()),
                  CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(manager);
}

TEST(ComponentLoader, TellsABadRegistrationFromABadDll) {
    ZelComPtr<IUnknown> object;
    EXPECT_RESULT(CreateFromDllByClsid(object, CRegisteredClass(REG_BINARY, "ole32.dll").Clsid()), kFileNotFound);
    EXPECT_RESULT(CreateFromDllByClsid(object, CRegisteredClass(REG_SZ, "").Clsid()), kFileNotFound);
    EXPECT_RESULT(CreateFromDllByClsid(object, CRegisteredClass(REG_SZ, "kernel32.dll").Clsid()),
                  CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ComponentLoader, ReadsThePathAsItIsStored) {
    const CRegisteredClass unterminated(REG_EXPAND_SZ, std::string_view("%windir%/a.dll-and-more", 14));
    EXPECT_EQ(GetInprocServerPath(GuidToString(unterminated.Clsid()).c_str()), "%windir%/a.dll");
}

TEST(ModuleCache, FindsADllInTheLibFoldersAndTriesAMissingOneAgain) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / GuidToString(OsCreateGuid());
    const fs::path source = GetOwnModulePath(reinterpret_cast<const char*>(LoadLibraryA("version.dll")));
    for (const char* folder : {"bin", "bin/lib", "lib"}) {
        SCOPED_TRACE(folder);
        fs::create_directories(root / folder);
        const std::string name = GuidToString(OsCreateGuid()) + ".dll";
        EXPECT_EQ(LoadDllNearModule(root / "bin", name.c_str()), nullptr);
        fs::copy_file(source, root / folder / name);
        EXPECT_NE(UniqueModule(LoadDllNearModule(root / "bin", name.c_str())), nullptr);
    }
    wchar_t directory[MAX_PATH] = L"";
    GetDllDirectoryW(MAX_PATH, directory);
    EXPECT_STREQ(directory, L"");

    const std::string late = (root / "late.dll").string();
    EXPECT_EQ(CModuleCache::GetProc<void (*)()>(late.c_str(), "VerQueryValueA"), nullptr);
    fs::copy_file(source, late);
    EXPECT_NE(CModuleCache::GetProc<void (*)()>(late.c_str(), "VerQueryValueA"), nullptr);
    EXPECT_EQ(CModuleCache::GetProc<void (*)()>(late.c_str(), "NoSuchFunction"), nullptr);
    std::error_code stillLoaded;
    fs::remove_all(root, stillLoaded);
}

TEST(GuidText, MatchesTheSystemsBracedForm) {
    EXPECT_EQ(GuidToString({0x0A1B2C3D, 0x4E, 0x5F60, {1, 2, 3, 4, 5, 6, 0xAB, 8}}),
              "{0A1B2C3D-004E-5F60-0102-03040506AB08}");
    EXPECT_EQ(ToHexString(0x12345, 2), "45");
    EXPECT_EQ(ToHexString(1, -1), "");
}

}  // namespace
}  // namespace zel
