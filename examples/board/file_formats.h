#pragma once

#include <ZelTavrix.h>

#include <filesystem>
#include <ostream>
#include <vector>

namespace example {

// Takes BGRA with straight alpha, top line first. False when the file could not be written.
bool WritePng(const std::filesystem::path& path, LONG width, LONG height, LONG stride, std::vector<BYTE> pixels);

// Writes the header for the 16-bit samples that the file holds by now: once to make room, and once more at the end.
void WriteWavHeader(std::ostream& file, const CSoundTargetParams& format);

}  // namespace example
