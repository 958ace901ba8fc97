#pragma once

#include <windows.h>

#include <cstdint>

namespace zeltk {

// A share of the memory that clients can make this process take, which is half of the machine's in all. It is given
// back when the claim is destroyed.
class CMemoryClaim {
public:
    CMemoryClaim() = default;
    CMemoryClaim(const CMemoryClaim&) = delete;
    CMemoryClaim& operator=(const CMemoryClaim&) = delete;
    ~CMemoryClaim();

    // Replaces what was claimed before. A refusal is E_OUTOFMEMORY and leaves nothing claimed.
    HRESULT Claim(uint64_t bytes);
    void GiveBack();

private:
    uint64_t m_nBytes = 0;
};

}  // namespace zeltk
