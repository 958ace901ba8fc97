#pragma once

#include "components/image/pixels/colour.h"
#include "components/image/pixels/picture.h"

// For each format, how a block of pixels is read from memory and written back.
namespace zelimg::ZEL_VECTOR_SET {

// Lane i is the four bytes at address + i * kStep.
template <std::ptrdiff_t kStep>
Lanes LoadSpaced(const std::uint8_t* address) {
    return Gather<Lanes>([&](int i) { return LoadValue<std::uint32_t>(address + i * kStep); });
}

// The lowest kBytes of lane i go to address + i * kStep.
template <std::ptrdiff_t kStep, std::size_t kBytes>
void StoreSpaced(std::uint8_t* address, Lanes lanes) {
    for (int i = 0; i < kLanes; ++i) {
        const std::uint32_t lane = lanes[i];
        std::memcpy(address + i * kStep, &lane, kBytes);
    }
}

// Rounds 16-bit values to their upper kBits, and clears the others.
template <int kBits>
Words RoundTo(Words values) {
    constexpr int kUnit = 1 << (16 - kBits);
    return AddSaturating(values, AllWords(kUnit / 2)) & AllWords(-kUnit);
}

struct Bgra {
    static constexpr Format kFormat = Format::kBgra;

    static RgbBlock Read(const std::uint8_t* address) { return {Load(address), Load(address + kVectorBytes)}; }

    static void Write(std::uint8_t* address, RgbBlock block) {
        Store(address, block.first);
        Store(address + kVectorBytes, block.second);
    }
};

struct Bgr {
    static constexpr Format kFormat = Format::kBgr;

    static RgbBlock Read(const std::uint8_t* address) {
        // The second half is read from a byte earlier, so that its last lane ends inside the block.
        const Lanes first = LoadSpaced<3>(address);
        const Lanes second = LoadSpaced<3>(address + 3 * kLanes - 1) >> 8;
        return {As<Words>(first | 0xFF000000), As<Words>(second | 0xFF000000)};
    }

    static void Write(std::uint8_t* address, RgbBlock block) {
        StoreSpaced<3, 3>(address, As<Lanes>(block.first));
        StoreSpaced<3, 3>(address + 3 * kLanes, As<Lanes>(block.second));
    }
};

template <Format kByteFormat>
struct ByteYuv {
    static constexpr Format kFormat = kByteFormat;
    static constexpr bool kLumaFirst = kFormat == Format::kYuy2;

    static YuvBlock Read(const std::uint8_t* address) {
        const Words words = Load(address);
        const Words low = words << 8;
        const Words high = words & 0xFF00;
        return kLumaFirst ? YuvBlock{low, high} : YuvBlock{high, low};
    }

    static void Write(std::uint8_t* address, YuvBlock block) {
        const Words low = kLumaFirst ? block.luma : block.chroma;
        const Words high = kLumaFirst ? block.chroma : block.luma;
        Store(address, RoundTo<8>(low) >> 8 | RoundTo<8>(high));
    }

    static void Write(std::uint8_t* address, RgbBlock block) { Store(address, ToByteYuv<kLumaFirst>(block)); }
};

template <Format kWordFormat>
struct WordYuv {
    static constexpr Format kFormat = kWordFormat;
    static constexpr int kBits = kFormat == Format::kY210 ? 10 : 16;

    static YuvBlock Read(const std::uint8_t* address) {
        const Words first = Load(address);
        const Words second = Load(address + kVectorBytes);
        const Words used = AllWords(-(1 << (16 - kBits)));
        return {Unzip<0>(first, second) & used, Unzip<1>(first, second) & used};
    }

    static void Write(std::uint8_t* address, YuvBlock block) {
        const Words luma = RoundTo<kBits>(block.luma);
        const Words chroma = RoundTo<kBits>(block.chroma);
        Store(address, Zip<0>(luma, chroma));
        Store(address + kVectorBytes, Zip<1>(luma, chroma));
    }
};

struct Zel10 {
    static constexpr Format kFormat = Format::kZel10;

    static YuvBlock Read(const std::uint8_t* address) {
        const auto upper = As<Words>(LoadSpaced<5>(address));
        const Lanes fifth = LoadSpaced<5>(address + 1) >> 24;
        // Each word gets the lower bits of its chroma value in bits 0 and 1, and those of its luma value above them.
        const auto lower = As<Words>(fifth | fifth << 12);
        return {(upper & 0xFF00) | (lower << 4 & 0xC0), upper << 8 | (lower << 6 & 0xC0)};
    }

    static void Write(std::uint8_t* address, YuvBlock block) {
        const Words luma = RoundTo<10>(block.luma);
        const Words chroma = RoundTo<10>(block.chroma);
        const auto lower = As<Lanes>((luma & 0xC0) >> 4 | (chroma & 0xC0) >> 6);
        StoreSpaced<5, 4>(address, As<Lanes>((luma & 0xFF00) | chroma >> 8));
        StoreSpaced<5, 1>(address + 4, lower | lower >> 12);
    }
};

}  // namespace zelimg::ZEL_VECTOR_SET
