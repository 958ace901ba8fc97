#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "components/image/pixels/aligned_vector.h"
#include "components/image/pixels/kernels.h"
#include "components/image/pixels/picture.h"

namespace zelimg {

// The triangle filter along one axis: for each scaled pixel, the first source pixel that it takes and the weights from
// there on. All have the same count of weights; those past the end of the source are 0.
class CFilter {
public:
    void Prepare(int dstSize, int srcSize);

    std::ptrdiff_t Taps() const { return m_nTaps; }
    const std::int32_t* Starts() const { return m_Starts.data(); }

    // How far each start lies past that of the first pixel of its group of kOffsetPixels.
    const std::uint16_t* Offsets() const { return m_Offsets.data(); }

    // The weight of tap t of pixel x is at t * WeightsStep() + x.
    const std::uint16_t* Weights() const { return m_Weights.data(); }
    std::ptrdiff_t WeightsStep() const { return std::ssize(m_Starts); }

private:
    int m_nDstSize = 0;
    int m_nSrcSize = 0;
    std::ptrdiff_t m_nTaps = 0;
    AlignedVector<std::int32_t> m_Starts;
    AlignedVector<std::uint16_t> m_Offsets;
    AlignedVector<std::uint16_t> m_Weights;
};

// Scales BGRA, first down the columns and then along the line. It owns its tables and one line, which only grow: sizes
// that it has met before cost no allocation. One thread uses it at a time.
class CScaler {
public:
    // Neither picture is empty.
    void Scale(const Kernels& kernels, const Destination& dst, const Source& src);

private:
    CFilter m_Horizontal;
    CFilter m_Vertical;
    std::vector<const std::uint8_t*> m_SourceLines;
    AlignedVector<std::uint8_t> m_Line;
};

}  // namespace zelimg
