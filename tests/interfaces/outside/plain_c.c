#include <ZelTavrix.h>

const GUID* TargetInterfaceInC(void) {
    return &IID_IZelTitleTarget;
}
