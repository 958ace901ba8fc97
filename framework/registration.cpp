#include "framework/registration.h"

#include <oleauto.h>

#include <algorithm>
#include <array>

#include "framework/com_ptr.h"
#include "framework/module_path.h"
#include "framework/result.h"
#include "framework/unique_handle.h"

namespace zel {
namespace {

constexpr const char* kServerKey = "InprocServer32";
constexpr DWORD kLongestKeyName = 255;

std::string ClassKeyName(const char* clsidString) {
    return std::string("CLSID\\") + clsidString;
}

std::wstring GenericModulePath() {
    std::wstring path = GetOwnModulePath().native();
    std::ranges::replace(path, L'\\', L'/');
    return path;
}

// Runs a registry function that opens a key into its last parameter.
template <class Open, class... Arguments>
HRESULT OpenKey(UniqueKey& key, Open open, Arguments... arguments) {
    HKEY opened = nullptr;
    ZEL_RETURN_IF_NOT_OK(HResultFromWin32(open(arguments..., &opened)));
    key.reset(opened);
    return S_OK;
}

HRESULT SetDefaultValue(const UniqueKey& key, const std::string& text) {
    return HResultFromWin32(RegSetValueA(key.get(), nullptr, REG_SZ, text.c_str(), static_cast<DWORD>(text.size())));
}

HRESULT DeleteChildKeys(HKEY parent, const char* subkey) {
    UniqueKey key;
    ZEL_RETURN_IF_NOT_OK(OpenKey(key, RegOpenKeyExA, parent, subkey, 0U, MAXIMUM_ALLOWED));
    for (;;) {
        std::array<char, kLongestKeyName + 1> child{};
        DWORD length = child.size();
        // Each deletion makes the next child the first.
        const LSTATUS found = RegEnumKeyExA(key.get(), 0, child.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (found != ERROR_SUCCESS) {
            return found == ERROR_NO_MORE_ITEMS ? S_OK : HResultFromWin32(found);
        }
        ZEL_RETURN_IF_NOT_OK(DeleteRegKeyRecursive(key.get(), child.data()));
    }
}

HRESULT LoadAndRegisterOwnTypeLib(ZelComPtr<ITypeLib>& library) {
    return LoadTypeLibEx(GenericModulePath().c_str(), REGKIND_REGISTER, library.Put());
}

}  // namespace

std::string GetOwnRegistryPath() {
    const std::wstring wide = GenericModulePath();
    std::array<char, size_t{MAX_PATH} * 4> narrow{};
    std::array<wchar_t, MAX_PATH> readBack{};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow.data(), narrow.size() - 1, nullptr, nullptr);
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), -1, readBack.data(), readBack.size());
    readBack.back() = L'\0';
    return wide == readBack.data() ? narrow.data() : "";
}

HRESULT RegisterInprocClass(const char* clsidString, const char* className, const char* modulePath) {
    UniqueKey classKey;
    ZEL_RETURN_IF_NOT_OK(OpenKey(classKey, RegCreateKeyA, HKEY_CLASSES_ROOT, ClassKeyName(clsidString).c_str()));
    ZEL_RETURN_IF_NOT_OK(SetDefaultValue(classKey, std::string(className) + " Class"));

    UniqueKey serverKey;
    ZEL_RETURN_IF_NOT_OK(OpenKey(serverKey, RegCreateKeyA, classKey.get(), kServerKey));
    ZEL_RETURN_IF_NOT_OK(SetDefaultValue(serverKey, modulePath));
    static constexpr BYTE kBoth[] = "Both";
    return HResultFromWin32(RegSetValueExA(serverKey.get(), "ThreadingModel", 0, REG_SZ, kBoth, sizeof kBoth));
}

HRESULT UnregisterClsid(const char* clsidString) {
    const HRESULT result = DeleteRegKeyRecursive(HKEY_CLASSES_ROOT, ClassKeyName(clsidString).c_str());
    return result == kFileNotFound ? S_OK : result;
}

std::string GetInprocServerPath(const char* clsidString) {
    UniqueKey key;
    const std::string name = ClassKeyName(clsidString) + "\\" + kServerKey;
    if (OpenKey(key, RegOpenKeyA, HKEY_CLASSES_ROOT, name.c_str()) != S_OK) {
        return {};
    }

    DWORD size = 0;
    const auto readText = [&](char* buffer) {
        DWORD type = REG_NONE;
        const LSTATUS read =
            RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        return read == ERROR_SUCCESS && size != 0 && (type == REG_SZ || type == REG_EXPAND_SZ);
    };
    if (!readText(nullptr)) {
        return {};
    }
    // A value may be stored without its terminator.
    std::string path(size + 1, '\0');
    if (!readText(path.data())) {
        return {};
    }
    path.resize(path.find('\0'));
    return path;
}

HRESULT DeleteRegKeyRecursive(HKEY parent, const char* subkey) {
    if (subkey == nullptr || *subkey == '\0') {
        return E_INVALIDARG;
    }
    ZEL_RETURN_IF_NOT_OK(DeleteChildKeys(parent, subkey));
    return HResultFromWin32(RegDeleteKeyA(parent, subkey));
}

HRESULT RegisterOwnTypeLib() {
    ZelComPtr<ITypeLib> library;
    return LoadAndRegisterOwnTypeLib(library);
}

HRESULT UnregisterOwnTypeLib() {
    // Registered first, so that removing it succeeds whether or not it was there.
    ZelComPtr<ITypeLib> library;
    ZEL_RETURN_IF_FAILED(LoadAndRegisterOwnTypeLib(library));
    TLIBATTR* attributes = nullptr;
    ZEL_RETURN_IF_FAILED(library->GetLibAttr(&attributes));
    const HRESULT result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                             attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return result;
}

}  // namespace zel
