// ZelConvertImage.dll as COM sees it.

#include <array>

#include "components/image/convert_image.h"
#include "components/image/copy_memory.h"
#include "components/image/stretch_image.h"
#include "components/image/title_mixer.h"
#include "framework/exports/exports.h"

namespace {

// The array takes its length from the entries, so a further class needs only a line here and its
// header above.
constexpr std::array CLMAP{
    zel::kClassMapEntry<zelimg::CTitleMixer>,   zel::kClassMapEntry<zelimg::CTitleMixer3>,
    zel::kClassMapEntry<zelimg::CConvertImage>, zel::kClassMapEntry<zelimg::CCopyMemory>,
    zel::kClassMapEntry<zelimg::CStretchImage>,
};

}  // namespace

// Defines the variable that the framework declares. With constinit it is ready before any code of
// the DLL runs.
constinit const zel::ZelComModule zel::kModule(CLMAP);
