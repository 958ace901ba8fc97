#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "interfaces/toolkit_interfaces.h"

// The body of a queue's segment: a control area, then the ring that holds the pictures. Each side keeps its own count
// to itself and only publishes it here, and neither side ever reads a size of the queue from here.
namespace zeltk {

inline constexpr LONGLONG kMaxFifoBytes = LONGLONG{1} << 31U;

// Space is granted on cache lines, for the sake of the pixel loops.
inline constexpr uint32_t kSpaceAlignment = 64;

// One committed shot. The offset counts from the start of the ring.
struct FifoSlot {
    std::atomic<uint32_t> offset;
    std::atomic<uint32_t> bytes;
    CTitleShotFifoInfo info;
};

// The counts run on and wrap at 2^32; shot n lies in slot n modulo the number of slots.
struct FifoControl {
    alignas(64) std::atomic<uint32_t> committed;
    std::atomic<uint32_t> writerWaits;
    alignas(64) std::atomic<uint32_t> popped;
    std::atomic<uint32_t> readerGone;
    alignas(64) std::array<FifoSlot, kMaxQueuedShots> slots;
};

static_assert(sizeof(FifoSlot) == 40 && offsetof(FifoSlot, info) == 8);
static_assert(offsetof(FifoControl, popped) == 64 && offsetof(FifoControl, slots) == 128);
static_assert(sizeof(FifoControl) % kSpaceAlignment == 0);
static_assert((uint64_t{1} << 32U) % kMaxQueuedShots == 0, "The slots must stay in order when a count wraps.");

constexpr uint32_t AlignSpace(uint32_t bytes) {
    return (bytes + kSpaceAlignment - 1) / kSpaceAlignment * kSpaceAlignment;
}

// The ring has room for the alignment of every shot on top of the queue's size, so that a queue of n times a shot's
// size holds n of them.
constexpr uint32_t RingBytes(uint32_t fifoBytes) {
    return AlignSpace(fifoBytes) + kSpaceAlignment * static_cast<uint32_t>(kMaxQueuedShots);
}

constexpr uint64_t FifoBodyBytes(uint32_t fifoBytes) {
    return sizeof(FifoControl) + RingBytes(fifoBytes);
}

inline FifoControl& ControlOf(BYTE* body) {
    return *reinterpret_cast<FifoControl*>(body);
}

inline BYTE* RingOf(BYTE* body) {
    return body + sizeof(FifoControl);
}

}  // namespace zeltk
