#pragma once

#include <ZelTavrix.h>

#include <filesystem>
#include <ostream>
#include <span>

namespace example {

inline constexpr size_t kPixelBytes = 4;

// Takes BGRA with straight alpha, top line first, and leaves it as RGBA. False when the file could not be written.
bool WritePng(const std::filesystem::path& path, LONG width, LONG height, std::span<BYTE> pixels);

// Writes the header for the 16-bit samples that the file holds by now: once to make room, and once more at the end.
void WriteWavHeader(std::ostream& file, const CSoundTargetParams& format);

}  // namespace example
