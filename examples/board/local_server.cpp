/*
 * Keeps the registry entries by which COM finds this program, and offers a target to other
 * processes while it runs. Registering, reading back and unregistering use the same class id, so a
 * later process finds what an earlier one stored. A client reaches the target in two steps: the
 * class object answers CreateInstance with itself as manager, and the manager then hands out its
 * one target.
 */
#include "examples/board/local_server.h"

#include <array>
#include <string>

#include "framework/com_object.h"
#include "framework/guid_text.h"
#include "framework/module_path.h"
#include "framework/registration.h"

namespace example {
namespace {

constexpr const wchar_t* kFolderValue = L"OutputFolder";

// The object that ConnectLocalHost asks for a target. It is its own class object, so all applications share it.
class CTargetManager : public zel::ZelComObjectRoot<CTargetManager, &zel::CLINFO_NULL>,
                       public IZelTitleServerTargetMgr,
                       public IClassFactory {
public:
    using Interfaces = zel::InterfaceList<IZelTitleServerTargetMgr, IClassFactory>;

    explicit CTargetManager(IUnknown* target) : m_pTarget(target) {}

    STDMETHODIMP get_TargetsCount(LONG* count) override { return zel::Answer(count, 1); }
    STDMETHODIMP get_TargetByIndex(LONG number, IUnknown** target) override {
        ZEL_RETURN_IF_NOT_OK(zel::Answer(target, nullptr));
        return number == 0 ? zel::HandOutUnknown(m_pTarget, target) : E_INVALIDARG;
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        // Nothing is created here: the caller gets another interface of this same object, which is
        // why it cannot be aggregated.
        return outer == nullptr ? GetControllingUnknown()->QueryInterface(riid, ppv) : CLASS_E_NOAGGREGATION;
    }
    STDMETHODIMP LockServer(BOOL /*lock*/) override { return S_OK; }

private:
    zel::ZelComPtr<IUnknown> m_pTarget;
};

std::wstring ClassKey() {
    const std::string name = "CLSID\\" + zel::GuidToString(kBoardClass);
    return {name.begin(), name.end()};
}

void SetText(const std::wstring& key, const wchar_t* value, const std::wstring& text) {
    // The size is in bytes and includes the closing null, as REG_SZ wants: a text of 3 characters
    // takes 8 bytes.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    Check(zel::HResultFromWin32(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), value, REG_SZ, text.c_str(), bytes)),
          "RegSetKeyValue");
}

}  // namespace

void RegisterBoard(const std::filesystem::path& folder) {
    // The quotes keep a path with spaces in one piece, since COM runs this text as a command line.
    // The null name selects the default value of the key.
    SetText(ClassKey() + L"\\LocalServer32", nullptr, L'"' + zel::GetOwnModulePath().native() + L'"');
    // Made absolute now, because the process that COM starts later may have another current
    // folder.
    SetText(ClassKey(), kFolderValue, std::filesystem::absolute(folder).native());
}

void UnregisterBoard() {
    Check(zel::UnregisterClsid(zel::GuidToString(kBoardClass).c_str()), "UnregisterClsid");
}

std::filesystem::path RegisteredFolder() {
    std::array<wchar_t, MAX_PATH> folder{};
    // In bytes, not characters. A folder that does not fit makes the call fail, and Check throws.
    DWORD bytes = sizeof folder;
    Check(zel::HResultFromWin32(RegGetValueW(HKEY_CLASSES_ROOT, ClassKey().c_str(), kFolderValue, RRF_RT_REG_SZ,
                                             nullptr, folder.data(), &bytes)),
          "RegGetValue");
    return folder.data();
}

CPublication::CPublication(IUnknown* target) {
    zel::ObjectPtr<CTargetManager> manager;
    Check(zel::CreateObject(manager, target), "CreateObject");
    // COM keeps its own reference to the manager until the class object is revoked, so the local
    // pointer may go.
    Check(CoRegisterClassObject(kBoardClass, manager->GetControllingUnknown(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                &m_dwCookie),
          "CoRegisterClassObject");
}

}  // namespace example
