#pragma once

// The records that a client region and its server region exchange through shared memory. The two sides may be built
// separately, so the layouts never change.

#include "interfaces/title_interfaces.h"

// The most entries that a shot queue holds.
inline constexpr ULONG kMaxQueuedShots = 4096;

// The description that is committed with every shot.
struct CTitleShotFifoInfo {
    ULONG InfoSize;  // Always sizeof(CTitleShotInfoEx).
    CTitleShotInfoEx Info;
};

// One shot as the reader of a queue hands it out. Everything but the address comes from the client, unchecked.
struct CTitleShotFifoEntry {
    BYTE* Data;  // Valid until the entry is popped.
    ULONG cb;
    ULONG InfoSize;  // The entry is valid only when this is sizeof(CTitleShotInfoEx).
    BYTE Info[128];  // Begins with the CTitleShotInfoEx of a valid entry.
};

// The placement that a server region publishes for its client. The writer raises Sequence first and SequenceCopy last;
// a reader trusts its copy only if both were equal, and not 0, before and after it was made.
struct CRegionInfoBlock {
    ULONG Sequence;
    CRegionInfo RegionInfo;
    ULONG CallbacksVersion;  // Read on its own, without the check.
    ULONG SequenceCopy;
};

static_assert(sizeof(CTitleShotFifoInfo) == 32);
static_assert(offsetof(CTitleShotFifoInfo, InfoSize) == 0);
static_assert(offsetof(CTitleShotFifoInfo, Info) == 4);

static_assert(sizeof(CTitleShotFifoEntry) == 144);
static_assert(offsetof(CTitleShotFifoEntry, Data) == 0);
static_assert(offsetof(CTitleShotFifoEntry, cb) == 8);
static_assert(offsetof(CTitleShotFifoEntry, InfoSize) == 12);
static_assert(offsetof(CTitleShotFifoEntry, Info) == 16);

static_assert(sizeof(CRegionInfoBlock) == 60);
static_assert(offsetof(CRegionInfoBlock, Sequence) == 0);
static_assert(offsetof(CRegionInfoBlock, RegionInfo) == 4);
static_assert(offsetof(CRegionInfoBlock, CallbacksVersion) == 52);
static_assert(offsetof(CRegionInfoBlock, SequenceCopy) == 56);
