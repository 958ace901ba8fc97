#pragma once

#include "interfaces/title_interfaces.h"

namespace zel {

// How the image components name pixel formats.
inline constexpr LONG kFormatUyvy = 0;
inline constexpr LONG kFormatYuy2 = 5;
inline constexpr LONG kFormatBgr = 7;
inline constexpr LONG kFormatBgra = 8;
inline constexpr LONG kFormatZel10 = 256;
inline constexpr LONG kFormatY210 = 768;
inline constexpr LONG kFormatY216 = 1280;

// For strides and buffer sizes. It errs on the large side: BGR_Flipped, Zel10 and unknown types count 4 bytes.
LONG GetDataTypeBytesPerPixel(CTitleShotDataType type);

// Unknown types, and BGR_Flipped, have the code of BGRA.
LONG GetDataTypeConvertFormat(CTitleShotDataType type);

// The 4:2:2 types, in which two neighbouring pixels share their colour.
bool IsYuv(CTitleShotDataType type);

// In lowest terms, except that standard definition is 4:3 whatever its pixels' shape and 2:1 is called 18:9.
void GetFrameAspectRatio(ULONG dx, ULONG dy, ULONG* aspectX, ULONG* aspectY);

}  // namespace zel
