#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The kernels are written once, in the compiler's vector types, and compiled once for each instruction set. This file
// holds all that differs between the sets. The linker keeps one copy of an inline function, which might be one that
// this processor cannot run, so each set has its own namespace and the kernels call nothing outside it but memcpy.
#if defined(__AVX512BW__)
#define ZEL_VECTOR_SET avx512
#define ZEL_INTRINSIC(name) _mm512_##name
#elif defined(__AVX2__)
#define ZEL_VECTOR_SET avx2
#define ZEL_INTRINSIC(name) _mm256_##name
#else
#define ZEL_VECTOR_SET sse2
#define ZEL_INTRINSIC(name) _mm_##name
#endif

namespace zelimg::ZEL_VECTOR_SET {

using Register = decltype(ZEL_INTRINSIC(set1_epi32)(0));

inline constexpr std::ptrdiff_t kVectorBytes = sizeof(Register);
inline constexpr std::ptrdiff_t kLanes = kVectorBytes / 4;

// A lane is 32 bits: a BGRA pixel, or two words that belong together.
using Bytes [[gnu::vector_size(kVectorBytes)]] = std::uint8_t;
using Words [[gnu::vector_size(kVectorBytes)]] = std::uint16_t;
using SignedWords [[gnu::vector_size(kVectorBytes)]] = std::int16_t;
using Lanes [[gnu::vector_size(kVectorBytes)]] = std::uint32_t;
using SignedLanes [[gnu::vector_size(kVectorBytes)]] = std::int32_t;
using Floats [[gnu::vector_size(kVectorBytes)]] = float;

template <typename To, typename From>
To As(From vector) {
    return reinterpret_cast<To>(vector);
}

inline Words Load(const void* address) {
    Words vector;
    std::memcpy(&vector, address, kVectorBytes);
    return vector;
}

inline void Store(void* address, Words vector) {
    std::memcpy(address, &vector, kVectorBytes);
}

template <std::ptrdiff_t kBytes>
void Prefetch(const std::uint8_t* address) {
    constexpr std::ptrdiff_t kCacheLineBytes = 64;
#pragma GCC unroll 8
    for (std::ptrdiff_t offset = 0; offset < kBytes; offset += kCacheLineBytes) {
        __builtin_prefetch(address + offset);
    }
}

// Element i of the result is element(i).
template <typename Vector, typename Function>
Vector Gather(Function element) {
    return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) {
        return Vector{element(kIndex)...};
    }(std::make_integer_sequence<int, kVectorBytes / sizeof(element(0))>());
}

template <typename Value>
Value LoadValue(const void* address) {
    Value value;
    std::memcpy(&value, address, sizeof(value));
    return value;
}

// Every lane holds the two words.
inline Words WordPairs(int low, int high) {
    return As<Words>(Lanes{} + (static_cast<std::uint32_t>(high) << 16 | static_cast<std::uint16_t>(low)));
}

inline Words AllWords(int value) {
    return WordPairs(value, value);
}

inline Words Min(Words a, Words b) {
    return a < b ? a : b;
}

inline Floats Max(Floats a, Floats b) {
    return ZEL_INTRINSIC(max_ps)(a, b);
}

// (a * b) >> 16.
inline Words MulHigh(Words a, Words b) {
    return As<Words>(ZEL_INTRINSIC(mulhi_epu16)(As<Register>(a), As<Register>(b)));
}

inline SignedWords MulHighSigned(Words a, Words b) {
    return As<SignedWords>(ZEL_INTRINSIC(mulhi_epi16)(As<Register>(a), As<Register>(b)));
}

// The sum of the two signed products in each lane.
inline SignedLanes Dot(Words a, Words b) {
    return As<SignedLanes>(ZEL_INTRINSIC(madd_epi16)(As<Register>(a), As<Register>(b)));
}

inline Words AddBytesSaturating(Words a, Words b) {
    return As<Words>(ZEL_INTRINSIC(adds_epu8)(As<Register>(a), As<Register>(b)));
}

inline Words AddSaturating(Words a, Words b) {
    return As<Words>(ZEL_INTRINSIC(adds_epu16)(As<Register>(a), As<Register>(b)));
}

inline Words SubtractSaturating(Words a, Words b) {
    return As<Words>(ZEL_INTRINSIC(subs_epu16)(As<Register>(a), As<Register>(b)));
}

// (value * fraction + 16384) >> 15, for 8-bit values and 15-bit fractions.
inline Words MulRounded(Words values, Words fractions) {
#if defined(__AVX2__)
    return As<Words>(ZEL_INTRINSIC(mulhrs_epi16)(As<Register>(values), As<Register>(fractions)));
#else
    return (MulHigh(values << 2, fractions) + 1) >> 1;
#endif
}

// Limits the words to 0 to 255 and makes bytes of them: eight of a, eight of b, and so on.
inline Bytes Narrow(SignedWords a, SignedWords b) {
    return As<Bytes>(ZEL_INTRINSIC(packus_epi16)(As<Register>(a), As<Register>(b)));
}

// Lane i of the result is the lane at address + 4 * indices[i].
inline Words LoadIndexed(const std::uint8_t* address, SignedLanes indices) {
    return As<Words>(
        Gather<Lanes>([&](int i) { return LoadValue<std::uint32_t>(address + 4 * std::ptrdiff_t{indices[i]}); }));
}

// The same, and much faster, for indices within the two vectors at the address. Both must be readable.
inline Words LoadNearby(const std::uint8_t* address, SignedLanes indices) {
#if defined(__AVX512BW__)
    return As<Words>(_mm512_permutex2var_epi32(As<Register>(Load(address)), As<Register>(indices),
                                               As<Register>(Load(address + kVectorBytes))));
#elif defined(__AVX2__)
    const auto pick = [&](const std::uint8_t* from) {
        return As<SignedLanes>(_mm256_permutevar8x32_epi32(As<Register>(Load(from)), As<Register>(indices)));
    };
    return As<Words>(indices < int{kLanes} ? pick(address) : pick(address + kVectorBytes));
#else
    return LoadIndexed(address, indices);
#endif
}

// Byte i of the result is the byte of the table that byte i of the control picks among the 16 around i, or 0 if the
// control's top bit is set. SSE2 has no instruction for it, so its kernels look up their pixels otherwise.
#if defined(__AVX2__)
inline constexpr bool kHasByteShuffles = true;

inline Bytes ShuffleLocally(Bytes table, Bytes control) {
    return As<Bytes>(ZEL_INTRINSIC(shuffle_epi8)(As<Register>(table), As<Register>(control)));
}
#else
inline constexpr bool kHasByteShuffles = false;
#endif

// The 16 bytes at each address of the function, one after another.
template <typename Address>
Bytes LoadPieces(Address address) {
    using Piece [[gnu::vector_size(16)]] = std::uint8_t;
    const auto piece = [&](int i) { return LoadValue<Piece>(address(i)); };
#if defined(__AVX512BW__)
    const auto half = [&](int first) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(As<__m128i>(piece(first))), As<__m128i>(piece(first + 1)),
                                       1);
    };
    return As<Bytes>(_mm512_inserti64x4(_mm512_castsi256_si512(half(0)), half(2), 1));
#elif defined(__AVX2__)
    return As<Bytes>(_mm256_inserti128_si256(_mm256_castsi128_si256(As<__m128i>(piece(0))), As<__m128i>(piece(1)), 1));
#else
    return piece(0);
#endif
}

// Stores the first (0) or the second (1) half of the vector.
template <int kHalf, typename Vector>
void StoreHalf(void* address, Vector vector) {
    constexpr int kCount = sizeof(Vector) / sizeof(vector[0]);
    const auto half = [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) {
        return __builtin_shufflevector(vector, vector, (kHalf * kCount / 2 + kIndex)...);
    }(std::make_integer_sequence<int, kCount / 2>());
    std::memcpy(address, &half, sizeof(half));
}

// Element i of the result is element kPick(i, count) of a followed by b, which have count elements each.
template <auto kPick, typename Vector>
Vector Shuffle(Vector a, Vector b) {
    constexpr int kCount = kVectorBytes / sizeof(a[0]);
    return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) -> Vector {
        return __builtin_shufflevector(a, b, kPick(kIndex, kCount)...);
    }(std::make_integer_sequence<int, kCount>());
}

// Both words of each lane become its low word, or its high word.
inline Words SpreadLow(Words vector) {
    return Shuffle<[](int i, int) { return i & ~1; }>(vector, vector);
}

inline Words SpreadHigh(Words vector) {
    return Shuffle<[](int i, int) { return i | 1; }>(vector, vector);
}

// Every byte of each lane becomes its highest byte.
inline Words SpreadTopByte(Words vector) {
#if defined(__AVX2__)
    return As<Words>(Shuffle<[](int i, int) { return i | 3; }>(As<Bytes>(vector), As<Bytes>(vector)));
#else
    return SpreadHigh((vector & 0xFF00) | vector >> 8);
#endif
}

// Takes the elements of a and b in turn, from their first (0) or second (1) half.
template <int kHalf, typename Vector>
Vector Zip(Vector a, Vector b) {
    return Shuffle<[](int i, int count) { return kHalf * count / 2 + i / 2 + i % 2 * count; }>(a, b);
}

// Takes the even (0) or odd (1) elements of a, then those of b.
template <int kParity, typename Vector>
Vector Unzip(Vector a, Vector b) {
    return Shuffle<[](int i, int) { return 2 * i + kParity; }>(a, b);
}

// As Unzip of lanes, but for each 16 bytes by themselves, which takes one instruction.
template <int kParity>
Lanes UnzipLocally(Lanes a, Lanes b) {
    constexpr int kPick = kParity == 0 ? _MM_SHUFFLE(2, 0, 2, 0) : _MM_SHUFFLE(3, 1, 3, 1);
    return As<Lanes>(ZEL_INTRINSIC(shuffle_ps)(As<Floats>(a), As<Floats>(b), kPick));
}

// Puts the halves of 16 bytes that UnzipLocally took from a and b in the order in which Unzip gives them.
template <typename Vector>
Vector InUnzippedOrder(Vector vector) {
    using Halves [[gnu::vector_size(kVectorBytes)]] = std::uint64_t;
    const auto halves = As<Halves>(vector);
    return As<Vector>(
        Shuffle<[](int i, int count) { return i < count / 2 ? 2 * i : 2 * i - count + 1; }>(halves, halves));
}

// As Zip, but for each 16 bytes by themselves, as Narrow works.
template <int kHalf, typename Vector>
Vector ZipLocally(Vector a, Vector b) {
    constexpr int kLocal = 16 / sizeof(a[0]);
    return Shuffle<[](int i, int count) {
        return i / kLocal * kLocal + kHalf * kLocal / 2 + i % kLocal / 2 + i % 2 * count;
    }>(a, b);
}

}  // namespace zelimg::ZEL_VECTOR_SET
