/*
 * Fills memory with a repeated value: the three methods reduce their value to a four-byte pattern,
 * which Fill writes in blocks of 64 bytes.
 */
#include "components/image/copy_memory.h"

#include <array>
#include <cstring>

namespace zelimg {
namespace {

// The pattern is the value, repeated to four bytes.
HRESULT Fill(BYTE* dst, LONG count, size_t valueBytes, ULONG pattern) {
    // Tested before the pointer, so a null address with a count of 0 succeeds.
    if (count <= 0) {
        return count == 0 ? S_OK : E_INVALIDARG;
    }
    if (dst == nullptr) {
        return E_POINTER;
    }
    std::array<ULONG, 16> run;
    run.fill(pattern);
    size_t bytes = count * valueBytes;
    for (; bytes >= sizeof(run); bytes -= sizeof(run), dst += sizeof(run)) {
        std::memcpy(dst, run.data(), sizeof(run));
    }
    // The rest is shorter than a block: 100 bytes are one block and 36 more.
    std::memcpy(dst, run.data(), bytes);
    return S_OK;
}

}  // namespace

STDMETHODIMP CCopyMemory::Fill16(BYTE* dst, LONG count, USHORT value) {
    // Puts the value into both halves: 0x1234 becomes 0x12341234.
    return Fill(dst, count, sizeof(value), value * 0x10001U);
}

STDMETHODIMP CCopyMemory::Fill32(BYTE* dst, LONG count, ULONG value) {
    return Fill(dst, count, sizeof(value), value);
}

STDMETHODIMP CCopyMemory::Zero(BYTE* dst, LONG bytes) {
    return Fill(dst, bytes, 1, 0);
}

}  // namespace zelimg
