/*
 * Encodes finished pictures as PNG and gives a stream of raw samples its WAV header. The PNG
 * encoder hands its output to a callback that writes to a local file stream, while the WAV stream
 * belongs to the caller, who also checks its state for errors.
 */
#include "examples/board/file_formats.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>

namespace example {
namespace {

constexpr std::streamoff kWavHeaderBytes = 44;

void PutLittleEndian(std::ostream& file, int64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file.put(static_cast<char>(value >> (8 * i)));
    }
}

}  // namespace

bool WritePng(const std::filesystem::path& path, LONG width, LONG height, std::span<BYTE> pixels) {
    // The swap works in the caller's own memory, so a second call on the same pixels would turn
    // red and blue round again.
    for (size_t blue = 0; blue + kPixelBytes <= pixels.size(); blue += kPixelBytes) {
        std::swap(pixels[blue], pixels[blue + 2]);
    }
    std::ofstream file(path, std::ios::binary);
    const auto write = [](void* stream, void* bytes, int count) {
        static_cast<std::ofstream*>(stream)->write(static_cast<const char*>(bytes), count);
    };
    return stbi_write_png_to_func(write, &file, width, height, kPixelBytes, pixels.data(), 0) != 0 && file.flush();
}

void WriteWavHeader(std::ostream& file, const CSoundTargetParams& format) {
    // The position must be at the end of the file, as it serves as the size. An empty file counts
    // as 44 bytes and gets a data size of 0; one second at 48000 Hz with 4-byte samples ends at
    // 192044 and gets 192000.
    const std::streamoff fileBytes = std::max<std::streamoff>(file.tellp(), kWavHeaderBytes);
    file.seekp(0) << "RIFF";
    PutLittleEndian(file, fileBytes - 8, 4);
    file << "WAVEfmt ";
    PutLittleEndian(file, 16, 4);  // The size of this chunk.
    PutLittleEndian(file, 1, 2);   // Plain integer samples.
    PutLittleEndian(file, format.m_Channels, 2);
    PutLittleEndian(file, format.m_SampleRate, 4);
    PutLittleEndian(file, int64_t{format.m_SampleRate} * format.m_SampleSize, 4);
    PutLittleEndian(file, format.m_SampleSize, 2);
    PutLittleEndian(file, 16, 2);  // Bits of a sample.
    file << "data";
    PutLittleEndian(file, fileBytes - kWavHeaderBytes, 4);
}

}  // namespace example
