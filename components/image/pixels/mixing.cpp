#include "components/image/pixels/mixing.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelimg {
namespace {

// Moves of a fixed size, the last of which overlaps the one before. For so few bytes a call of memcpy costs more
// than the kernel.
template <std::ptrdiff_t kPiece = 64>
void CopyFewBytes(std::uint8_t* to, const std::uint8_t* from, std::ptrdiff_t count) {
    if (count >= kPiece) {
        for (std::ptrdiff_t done = 0; done < count - kPiece; done += kPiece) {
            std::memcpy(to + done, from + done, kPiece);
        }
        std::memcpy(to + count - kPiece, from + count - kPiece, kPiece);
    } else if constexpr (kPiece > 1) {
        CopyFewBytes<kPiece / 4>(to, from, count);
    }
}

// The end of a line that is no whole block. The kernel works on this copy, and so stays inside the rectangle.
class CLineEnd {
public:
    CLineEnd(Format format, int width, int blockPixels)
        : m_Format(format),
          m_nWidth(width),
          m_nOffset(LineBytes(format, width - width % blockPixels)),
          m_nBytes(LineBytes(format, width % blockPixels)) {}

    std::uint8_t* Read(const std::uint8_t* line) {
        CopyFewBytes(m_Group.data(), line + m_nOffset, m_nBytes);
        if (m_nWidth % 2 != 0) {
            CompleteLastPair(line);
        }
        return m_Group.data();
    }

    void Write(std::uint8_t* line) const { CopyFewBytes(line + m_nOffset, m_Group.data(), m_nBytes); }

private:
    // An RGB pixel is doubled, so that the chroma made from the pair is its own. Half a YUV pair is followed by the
    // second half of the pair before it, which holds the V.
    void CompleteLastPair(const std::uint8_t* line) {
        const std::ptrdiff_t half = LineBytes(m_Format, 1);
        const std::uint8_t* end = line + m_nOffset + m_nBytes;
        std::uint8_t* missing = m_Group.data() + m_nBytes;
        if (IsRgb(m_Format)) {
            std::memcpy(missing, end - half, half);
        } else if (m_nWidth > 1) {
            std::memcpy(missing, end - PairBytes(m_Format), half);
        } else {
            const bool hasWords = m_Format == Format::kY210 || m_Format == Format::kY216;
            const std::uint32_t neutral = hasWords ? 0x80008000 : 0x8080;
            std::memcpy(missing, &neutral, half);
        }
        if (m_Format == Format::kZel10) {
            constexpr std::uint8_t kLowerBitsOfV = 0x30;
            missing[half] = m_nWidth > 1 ? *(end - half - 1) & kLowerBitsOfV : 0;
        }
    }

    Format m_Format;
    int m_nWidth;
    std::ptrdiff_t m_nOffset;
    std::ptrdiff_t m_nBytes;
    std::array<std::uint8_t, LineBytes(Format::kBgra, kGroupPixels)> m_Group{};
};

// The kernel fetches a later line while it works on this one. A short line gives the memory too little notice, so the
// line fetched is this many bytes ahead, and those before it are asked for at the start.
constexpr std::ptrdiff_t kNoticeBytes = 2048;
constexpr int kMostLinesAhead = 16;

template <typename Byte>
void FetchLine(const Picture<Byte>& picture, int y) {
    constexpr std::ptrdiff_t kCacheLineBytes = 64;
    const std::uint8_t* line = picture.Line(y);
    for (std::ptrdiff_t offset = 0; offset < LineBytes(picture.format, picture.width); offset += kCacheLineBytes) {
        __builtin_prefetch(line + offset);
    }
}

}  // namespace

void Mix(const Kernels& kernels, Operation operation, const Destination& dst, const Source& src, int alpha) {
    const bool srcIsOpaque = src.format != Format::kBgra && alpha == 255;
    if (srcIsOpaque && operation != Operation::kPutBehind) {
        operation = Operation::kConvert;
    }
    const LineKernel kernel = kernels.findLineKernel(operation, dst.format, src.format);

    // The narrower the kernel's block, the fewer pixels go the long way round of the line end.
    const int block = kernels.blockPixels;
    const int whole = dst.width - dst.width % block;
    CLineEnd dstEnd(dst.format, dst.width, block);
    CLineEnd srcEnd(src.format, src.width, block);
    const std::ptrdiff_t lineBytes = std::max(LineBytes(dst.format, dst.width), LineBytes(src.format, src.width));
    const int ahead = static_cast<int>(std::clamp<std::ptrdiff_t>(kNoticeBytes / lineBytes, 1, kMostLinesAhead));
    for (int y = 1; y < std::min(ahead, dst.height); ++y) {
        FetchLine(dst, y);
        FetchLine(src, y);
    }
    for (int y = 0; y < dst.height; ++y) {
        const int next = std::min(y + ahead, dst.height - 1);
        kernel({dst.Line(y), src.Line(y), dst.Line(next), src.Line(next), whole, alpha});
        if (whole != dst.width) {
            kernel({dstEnd.Read(dst.Line(y)), srcEnd.Read(src.Line(y)), dst.Line(next) + LineBytes(dst.format, whole),
                    src.Line(next) + LineBytes(src.format, whole), block, alpha});
            dstEnd.Write(dst.Line(y));
        }
    }
}

}  // namespace zelimg
