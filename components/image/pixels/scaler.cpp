/*
 * Turns a pair of sizes into tables of source positions and integer weights, then feeds them to
 * the kernel one scaled line at a time. CFilter::Prepare asks a CTriangle for each scaled pixel's
 * weights and keeps the tables until a size changes. CScaler::Scale prepares both axes first,
 * since the buffers it sizes next depend on their taps.
 */
#include "components/image/pixels/scaler.h"

#include <algorithm>
#include <cstdlib>

namespace zelimg {
namespace {

// The triangle of one scaled pixel. Positions count in 1 / (2 * dstSize) of a source pixel, which makes them whole.
class CTriangle {
public:
    // Only source pixels strictly inside the triangle count, cut off at both ends of the source.
    // Scaling 4 to 2, pixel 0 has pitch 4, radius 8 and centre 2, so it takes pixels 0 to 2 with
    // heights 6, 6 and 2.
    CTriangle(int x, std::int64_t dstSize, std::int64_t srcSize)
        : m_nPitch(2 * dstSize),
          m_nRadius(2 * std::max(dstSize, srcSize)),
          m_nCentre((2 * std::int64_t{x} + 1) * srcSize - dstSize),
          m_nFirst(m_nCentre < m_nRadius ? 0 : (m_nCentre - m_nRadius) / m_nPitch + 1),
          m_nCount(std::min((m_nCentre + m_nRadius - 1) / m_nPitch + 1, srcSize) - m_nFirst) {}

    std::int64_t First() const { return m_nFirst; }

    // Rounding the running sum, not each weight, keeps the total exact however many weights there are.
    void WriteWeights(std::uint16_t* weights, std::ptrdiff_t step) const {
        double total = 0;
        for (std::int64_t tap = 0; tap < m_nCount; ++tap) {
            total += Height(tap);
        }
        // Both loops add the same heights in the same order, so the last quotient is exactly 1 and
        // the weights add up to 1 << kWeightBits.
        double sum = 0;
        int given = 0;
        for (std::int64_t tap = 0; tap < m_nCount; ++tap) {
            sum += Height(tap);
            const int due = (static_cast<int>(sum / total * (2 << kWeightBits)) + 1) / 2;
            weights[tap * step] = static_cast<std::uint16_t>(due - given);
            given = due;
        }
    }

private:
    double Height(std::int64_t tap) const {
        return static_cast<double>(m_nRadius - std::abs((m_nFirst + tap) * m_nPitch - m_nCentre));
    }

    // The constructor derives the later members from the earlier ones, so this order of
    // declaration matters.
    std::int64_t m_nPitch;
    std::int64_t m_nRadius;
    std::int64_t m_nCentre;
    std::int64_t m_nFirst;
    std::int64_t m_nCount;
};

std::ptrdiff_t WholeGroups(std::ptrdiff_t pixels) {
    return (pixels + kGroupPixels - 1) / kGroupPixels * kGroupPixels;
}

}  // namespace

void CFilter::Prepare(int dstSize, int srcSize) {
    if (dstSize == m_nDstSize && srcSize == m_nSrcSize) {
        return;
    }
    // Should an allocation fail, the tables belong to no size.
    m_nDstSize = 0;

    // The width of the triangle in source pixels, rounded up: 4 to 2 gives (8 + 2 - 1) / 2 = 4
    // taps.
    m_nTaps = (2 * std::ptrdiff_t{std::max(dstSize, srcSize)} + dstSize - 1) / dstSize;
    // WeightsStep() is the size of this table, so it must be set before the weights are laid out.
    m_Starts.resize(WholeGroups(dstSize));
    m_Weights.assign(m_nTaps * WeightsStep(), 0);
    for (int x = 0; x < dstSize; ++x) {
        const CTriangle triangle(x, dstSize, srcSize);
        m_Starts[x] = static_cast<std::int32_t>(triangle.First());
        triangle.WriteWeights(&m_Weights[x], WeightsStep());
    }
    // The padding repeats the last start, which is a valid position, and its weights stay 0.
    std::fill(m_Starts.begin() + dstSize, m_Starts.end(), m_Starts[dstSize - 1]);
    m_Offsets.resize(m_Starts.size());
    for (std::ptrdiff_t x = 0; x < std::ssize(m_Starts); ++x) {
        m_Offsets[x] = static_cast<std::uint16_t>(m_Starts[x] - m_Starts[x - x % kOffsetPixels]);
    }

    m_nDstSize = dstSize;
    m_nSrcSize = srcSize;
}

void CScaler::Scale(const Kernels& kernels, const Destination& dst, const Source& src) {
    m_Horizontal.Prepare(dst.width, src.width);
    m_Vertical.Prepare(dst.height, src.height);
    // The next line adds no more source lines than it has taps.
    const std::ptrdiff_t taps = m_Vertical.Taps();
    m_SourceLines.resize(2 * taps);
    m_Line.resize(4 * BetweenPartBytes(src.width, m_Horizontal.Taps()));

    for (int y = 0; y < dst.height; ++y) {
        const std::int32_t* starts = m_Vertical.Starts() + y;
        for (std::ptrdiff_t tap = 0; tap < taps; ++tap) {
            // Taps past the end of the source have weight 0 but still need a readable line, so
            // they repeat the last one.
            m_SourceLines[tap] = src.Line(static_cast<int>(std::min<std::ptrdiff_t>(starts[0] + tap, src.height - 1)));
        }
        std::ptrdiff_t coming = 0;
        if (y + 1 < dst.height) {
            const std::ptrdiff_t end = std::min<std::ptrdiff_t>(starts[1] + taps, src.height);
            for (std::ptrdiff_t srcY = std::max(starts[0] + taps, std::ptrdiff_t{starts[1]}); srcY < end; ++srcY) {
                m_SourceLines[taps + coming++] = src.Line(static_cast<int>(srcY));
            }
        }
        kernels.scaleLine(
            m_Line.data(),
            {m_SourceLines.data(), m_Vertical.Weights() + y, m_Vertical.WeightsStep(), taps, coming, src.width},
            {dst.Line(y), m_Horizontal.Starts(), m_Horizontal.Offsets(), m_Horizontal.Weights(),
             m_Horizontal.WeightsStep(), m_Horizontal.Taps(), dst.width});
    }
}

}  // namespace zelimg
