#include <ZelTavrix.h>

#include <type_traits>

const GUID* ServerClassWithInitGuid();
extern "C" const GUID* TargetInterfaceInC();

static_assert(std::is_same_v<std::underlying_type_t<CTitleShotDataType>, int>);
static_assert(ZelServerTargetProperty{-1} < 0, "Only an enumeration with a fixed type can be given any value.");

int main() {
    const bool agree =
        *ServerClassWithInitGuid() == CLSID_ZelTitleServerTarget && *TargetInterfaceInC() == __uuidof(IZelTitleTarget);
    return agree ? 0 : 1;
}
