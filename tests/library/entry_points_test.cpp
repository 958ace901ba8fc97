#include <set>
#include <span>
#include <string>

#include "framework/com_ptr.h"
#include "framework/unique_handle.h"
#include "interfaces/title_interfaces.h"
#include "tests/library/library_file.h"
#include "tests/support/results.h"

namespace zeltest {
namespace {

class EntryPoints : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_hLibrary); }

    template <class T>
    const T* At(DWORD offset) const {
        return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(m_hLibrary.get()) + offset);
    }

    template <class T>
    const T* Directory(int index) const {
        const auto* headers = At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return At<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    template <class Function>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(m_hLibrary.get(), name)));
    }

private:
    zel::UniqueModule m_hLibrary{LoadLibraryW(LibraryPath().c_str())};
};

TEST_F(EntryPoints, AreTheOnlyExports) {
    const auto* exports = Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    std::set<std::string> names;
    for (const DWORD name : std::span(At<DWORD>(exports->AddressOfNames), exports->NumberOfNames)) {
        names.insert(At<char>(name));
    }
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"}));
    EXPECT_EQ(exports->NumberOfFunctions, 4U);
}

TEST_F(EntryPoints, NeedOnlySystemDlls) {
    const auto* import = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(import->Name, 0U);
    for (; import->Name != 0; ++import) {
        const char* name = At<char>(import->Name);
        EXPECT_TRUE(zel::UniqueModule(LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))) << name;
    }
}

TEST_F(EntryPoints, ServeTheProxyAndNoClassThatTheLibraryMakesForItself) {
    const auto getClassObject = Export<decltype(DllGetClassObject)>("DllGetClassObject");
    CLSID proxyClass{};
    zel::ZelComPtr<IUnknown> factory;
    ASSERT_OK(CoGetPSClsid(IID_IZelTitleServerRegion, &proxyClass));
    EXPECT_EQ(zel::GuidToString(proxyClass), "{4D1D840D-CAED-5B3B-B304-E07A03567DEB}");
    EXPECT_OK(getClassObject(proxyClass, IID_IPSFactoryBuffer, factory.PutVoid()));

    for (const CLSID& clsid : {CLSID_ZelTitleRegion, CLSID_ZelTitleServerRegion, CLSID_TitleServerTargetROTHolder,
                               CLSID_RaskTitleTargetMgr_}) {
        EXPECT_RESULT(getClassObject(clsid, IID_IClassFactory, factory.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    }
}

TEST_F(EntryPoints, NeverAgreeToBeUnloaded) {
    EXPECT_RESULT(Export<decltype(DllCanUnloadNow)>("DllCanUnloadNow")(), S_FALSE);
}

}  // namespace
}  // namespace zeltest
