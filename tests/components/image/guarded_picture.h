#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/image/pixels/picture.h"

namespace zeltest {

// Which end of a picture's memory touches a page that may not be accessed. A picture guarded before its start is
// stored last line first.
enum class Guard { kAfter, kBefore };

// A picture of seeded random bytes that crashes a test which reaches past its guarded end. Its lines lie an odd number
// of bytes apart from each other, so that they start at every alignment. It owns its pages.
class CGuardedPicture {
public:
    CGuardedPicture(zelimg::Format format, int width, int height, Guard guard, unsigned seed);

    const zelimg::Destination& AsDestination() const { return m_Picture; }
    zelimg::Source AsSource() const;

    // The bytes of the rectangle, line by line.
    std::vector<std::uint8_t> Bytes() const;
    bool SurroundingsAreUntouched() const;

private:
    std::shared_ptr<void> m_pPages;
    std::uint8_t* m_pUsable;
    std::ptrdiff_t m_nUsableBytes;
    std::ptrdiff_t m_nLineBytes;
    zelimg::Destination m_Picture;
};

}  // namespace zeltest
