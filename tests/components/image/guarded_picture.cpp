#include "tests/components/image/guarded_picture.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <random>

namespace zeltest {
namespace {

constexpr std::ptrdiff_t kPageBytes = 4096;
constexpr std::ptrdiff_t kGapBytes = 7;
constexpr std::uint8_t kFiller = 0xA5;

}  // namespace

CGuardedPicture::CGuardedPicture(zelimg::Format format, int width, int height, Guard guard, unsigned seed)
    : m_nLineBytes(zelimg::LineBytes(format, width)) {
    const std::ptrdiff_t step = m_nLineBytes + kGapBytes;
    const std::ptrdiff_t bytes = step * height - kGapBytes;
    m_nUsableBytes = (bytes / kPageBytes + 1) * kPageBytes;
    m_pPages.reset(VirtualAlloc(nullptr, m_nUsableBytes + 2 * kPageBytes, MEM_RESERVE, PAGE_NOACCESS),
                   [](void* pages) { VirtualFree(pages, 0, MEM_RELEASE); });
    m_pUsable = static_cast<std::uint8_t*>(m_pPages.get()) + kPageBytes;
    if (VirtualAlloc(m_pUsable, m_nUsableBytes, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        throw std::bad_alloc();
    }
    m_Picture = guard == Guard::kAfter
                    ? zelimg::Destination{m_pUsable + m_nUsableBytes - bytes, width, height, step, format}
                    : zelimg::Destination{m_pUsable, width, height, step, format}.UpsideDown();

    std::fill_n(m_pUsable, m_nUsableBytes, kFiller);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::generate_n(m_Picture.Line(y), m_nLineBytes, [&] { return static_cast<std::uint8_t>(random()); });
    }
}

zelimg::Source CGuardedPicture::AsSource() const {
    return {m_Picture.data, m_Picture.width, m_Picture.height, m_Picture.step, m_Picture.format};
}

std::vector<std::uint8_t> CGuardedPicture::Bytes() const {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < m_Picture.height; ++y) {
        bytes.insert(bytes.end(), m_Picture.Line(y), m_Picture.Line(y) + m_nLineBytes);
    }
    return bytes;
}

bool CGuardedPicture::SurroundingsAreUntouched() const {
    std::vector<std::uint8_t> bytes(m_pUsable, m_pUsable + m_nUsableBytes);
    for (int y = 0; y < m_Picture.height; ++y) {
        std::fill_n(bytes.begin() + (m_Picture.Line(y) - m_pUsable), m_nLineBytes, kFiller);
    }
    return std::ranges::count(bytes, kFiller) == m_nUsableBytes;
}

}  // namespace zeltest
