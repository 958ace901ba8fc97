// ZelConvertImage.dll as COM sees it: five classes behind four exports.

#include <array>

#include "components/image/convert_image.h"
#include "components/image/copy_memory.h"
#include "components/image/stretch_image.h"
#include "components/image/title_mixer.h"
#include "framework/com_module.h"

namespace {

// The classes that this DLL can create and register. The module below works from this list alone.
constexpr std::array CLMAP{
    zel::kClassMapEntry<zelimg::CTitleMixer>,   zel::kClassMapEntry<zelimg::CTitleMixer3>,
    zel::kClassMapEntry<zelimg::CConvertImage>, zel::kClassMapEntry<zelimg::CCopyMemory>,
    zel::kClassMapEntry<zelimg::CStretchImage>,
};

// Built at compile time, so the exports can use it without any start-up code.
constexpr zel::ZelComModule kModule(CLMAP);

}  // namespace

// COM calls this for a class factory, which then makes the objects.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return kModule.DllGetClassObject(rclsid, riid, ppv);
}

// COM unloads the DLL only after S_OK.
STDAPI DllCanUnloadNow() {
    return kModule.DllCanUnloadNow();
}

STDAPI DllRegisterServer() {
    return kModule.DllRegisterServer();
}

STDAPI DllUnregisterServer() {
    return kModule.DllUnregisterServer();
}
