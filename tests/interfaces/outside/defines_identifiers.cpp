#define INITGUID
#include <ZelTavrix.h>

const GUID* ServerClassWithInitGuid() {
    return &CLSID_ZelTitleServerTarget;
}
