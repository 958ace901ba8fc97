#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// The most peak levels that one measurement holds, and therefore the most channels of a format.
inline constexpr LONG kMaxLevels = 1000;

enum class SampleKind {
    Int16,
    Float,
    // An unknown type, or a frame size that is not that of its channels. Such sound is carried but not heard.
    Opaque,
};

// How the channels of one sample frame lie in memory.
struct SoundLayout {
    SampleKind kind = SampleKind::Opaque;
    LONG channels = 1;
    LONG frameBytes = 1;

    static SoundLayout Of(const CSoundTargetParamsM& params) {
        const int64_t channels = params.m_Channels;
        SampleKind kind = SampleKind::Opaque;
        if (params.m_Type == SoundSampeType_16bit && params.m_SampleSize == channels * 2) {
            kind = SampleKind::Int16;
        } else if (params.m_Type == SoundSampeType_Float && params.m_SampleSize == channels * 4) {
            kind = SampleKind::Float;
        }
        return {kind, params.m_Channels, params.m_SampleSize};
    }

    bool operator==(const SoundLayout&) const = default;
};

// A run of interleaved sample frames that someone else owns.
struct SoundView {
    BYTE* data = nullptr;
    int64_t frames = 0;
    SoundLayout layout;

    size_t Bytes() const { return static_cast<size_t>(frames * layout.frameBytes); }
    size_t Samples() const { return static_cast<size_t>(frames * layout.channels); }
    SoundView Slice(int64_t begin, int64_t end) const {
        return {data + begin * layout.frameBytes, end - begin, layout};
    }
};

}  // namespace zeltv
