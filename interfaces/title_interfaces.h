#pragma once

// The library's interfaces and records, as generated from ZelTavrix.idl. The records cross between processes and into
// boards that are built separately, so their layout is checked here.

#include <ZelTavrix.h>

#include <cstddef>

constexpr bool operator==(const CTitleFifoId& left, const CTitleFifoId& right) {
    return left.Low == right.Low && left.High == right.High;
}

static_assert(sizeof(CTargetParams) == 40);
static_assert(offsetof(CTargetParams, m_DX) == 0);
static_assert(offsetof(CTargetParams, m_DY) == 4);
static_assert(offsetof(CTargetParams, m_FrameRate) == 8);
static_assert(offsetof(CTargetParams, m_UpperFieldTimerShift) == 16);
static_assert(offsetof(CTargetParams, m_LowerFieldTimerShift) == 24);
static_assert(offsetof(CTargetParams, m_UpperFirst) == 32);

static_assert(sizeof(CSoundTargetParams) == 32);
static_assert(offsetof(CSoundTargetParams, m_Valid) == 0);
static_assert(offsetof(CSoundTargetParams, m_SampleRate) == 4);
static_assert(offsetof(CSoundTargetParams, m_SampleSize) == 8);
static_assert(offsetof(CSoundTargetParams, m_Channels) == 12);
static_assert(offsetof(CSoundTargetParams, m_Type) == 16);
static_assert(offsetof(CSoundTargetParams, m_FrameRate) == 24);

static_assert(sizeof(CSoundTargetParamsM) == 32);
static_assert(offsetof(CSoundTargetParamsM, m_Valid) == 0);
static_assert(offsetof(CSoundTargetParamsM, m_SampleRate) == 4);
static_assert(offsetof(CSoundTargetParamsM, m_SampleSize) == 8);
static_assert(offsetof(CSoundTargetParamsM, m_Channels) == 12);
static_assert(offsetof(CSoundTargetParamsM, m_Format) == 16);
static_assert(offsetof(CSoundTargetParamsM, m_Type) == 20);
static_assert(offsetof(CSoundTargetParamsM, m_FrameRate) == 24);

static_assert(sizeof(CRegionInfo) == 48);
static_assert(offsetof(CRegionInfo, x0) == 0);
static_assert(offsetof(CRegionInfo, y0) == 4);
static_assert(offsetof(CRegionInfo, x1) == 8);
static_assert(offsetof(CRegionInfo, y1) == 12);
static_assert(offsetof(CRegionInfo, z) == 16);
static_assert(offsetof(CRegionInfo, alfa) == 20);
static_assert(offsetof(CRegionInfo, ShowLastHalfShot) == 24);
static_assert(offsetof(CRegionInfo, CurrShot) == 28);
static_assert(offsetof(CRegionInfo, ToAlfa) == 32);
static_assert(offsetof(CRegionInfo, FromAlfaShot) == 36);
static_assert(offsetof(CRegionInfo, ToAlfaShot) == 40);
static_assert(offsetof(CRegionInfo, GlobalShot) == 44);

static_assert(sizeof(CTitleShotInfo) == 16);
static_assert(offsetof(CTitleShotInfo, DataType) == 0);
static_assert(offsetof(CTitleShotInfo, ShotNumber) == 4);
static_assert(offsetof(CTitleShotInfo, dx) == 8);
static_assert(offsetof(CTitleShotInfo, dy) == 12);

static_assert(sizeof(CTitleShotInfoEx) == 28);
static_assert(offsetof(CTitleShotInfoEx, SequenceNumber) == 0);
static_assert(offsetof(CTitleShotInfoEx, DataType) == 4);
static_assert(offsetof(CTitleShotInfoEx, ShotNumber) == 8);
static_assert(offsetof(CTitleShotInfoEx, dx) == 12);
static_assert(offsetof(CTitleShotInfoEx, dy) == 16);
static_assert(offsetof(CTitleShotInfoEx, alfa) == 20);
static_assert(offsetof(CTitleShotInfoEx, ShowLastFullShot) == 24);

static_assert(sizeof(CNamedRegionStats) == 56);
static_assert(offsetof(CNamedRegionStats, CurrShot) == 0);
static_assert(offsetof(CNamedRegionStats, LastUsedDataShot) == 4);
static_assert(offsetof(CNamedRegionStats, GlobalShot) == 8);
static_assert(offsetof(CNamedRegionStats, Active) == 12);
static_assert(offsetof(CNamedRegionStats, Running) == 16);
static_assert(offsetof(CNamedRegionStats, SoundMute) == 20);
static_assert(offsetof(CNamedRegionStats, SoundVolume) == 24);
static_assert(offsetof(CNamedRegionStats, alfa) == 32);
static_assert(offsetof(CNamedRegionStats, x0) == 36);
static_assert(offsetof(CNamedRegionStats, y0) == 40);
static_assert(offsetof(CNamedRegionStats, x1) == 44);
static_assert(offsetof(CNamedRegionStats, y1) == 48);
static_assert(offsetof(CNamedRegionStats, z) == 52);

static_assert(sizeof(CTitleFifoId) == 16);

static_assert(sizeof(CRenderRegionInfo) == 88);
static_assert(offsetof(CRenderRegionInfo, FifoId) == 0);
static_assert(offsetof(CRenderRegionInfo, z) == 16);
static_assert(offsetof(CRenderRegionInfo, x0) == 20);
static_assert(offsetof(CRenderRegionInfo, y0) == 24);
static_assert(offsetof(CRenderRegionInfo, x1) == 28);
static_assert(offsetof(CRenderRegionInfo, y1) == 32);
static_assert(offsetof(CRenderRegionInfo, Alfa0) == 36);
static_assert(offsetof(CRenderRegionInfo, Alfa1) == 40);
static_assert(offsetof(CRenderRegionInfo, Changed) == 44);
static_assert(offsetof(CRenderRegionInfo, ShotChanged) == 48);
static_assert(offsetof(CRenderRegionInfo, AlfaChanged) == 52);
static_assert(offsetof(CRenderRegionInfo, DataType) == 56);
static_assert(offsetof(CRenderRegionInfo, dx) == 60);
static_assert(offsetof(CRenderRegionInfo, dy) == 64);
static_assert(offsetof(CRenderRegionInfo, cb) == 68);
static_assert(offsetof(CRenderRegionInfo, LineBytes) == 72);
static_assert(offsetof(CRenderRegionInfo, Reserved) == 76);
static_assert(offsetof(CRenderRegionInfo, Field0) == 80);

static_assert(sizeof(CShotSoundBlock) == 16);
static_assert(offsetof(CShotSoundBlock, m_BufferSize) == 0);
static_assert(offsetof(CShotSoundBlock, m_DataSize) == 4);
static_assert(offsetof(CShotSoundBlock, m_pData) == 8);

static_assert(sizeof(CCustomDataRecord) == 16);
static_assert(offsetof(CCustomDataRecord, Data) == 0);
static_assert(offsetof(CCustomDataRecord, cb) == 8);
static_assert(offsetof(CCustomDataRecord, Reserved) == 12);

static_assert(sizeof(RegionCallbackListEntry) == 48);
static_assert(offsetof(RegionCallbackListEntry, Type) == 0);
static_assert(offsetof(RegionCallbackListEntry, Id) == 4);
static_assert(offsetof(RegionCallbackListEntry, Clsid) == 20);
static_assert(offsetof(RegionCallbackListEntry, InitStr) == 40);

static_assert(sizeof(CRegionTestInfo) == 128);
static_assert(offsetof(CRegionTestInfo, FifoId) == 0);
static_assert(offsetof(CRegionTestInfo, Name) == 16);
static_assert(offsetof(CRegionTestInfo, CurrShot) == 24);
static_assert(offsetof(CRegionTestInfo, ShownShot) == 28);
static_assert(offsetof(CRegionTestInfo, GlobalShot) == 32);
static_assert(offsetof(CRegionTestInfo, Flags) == 36);
static_assert(offsetof(CRegionTestInfo, SoundMute) == 40);
static_assert(offsetof(CRegionTestInfo, SoundVolume) == 48);
static_assert(offsetof(CRegionTestInfo, Reserved2) == 64);
static_assert(offsetof(CRegionTestInfo, alfa) == 72);
static_assert(offsetof(CRegionTestInfo, ToAlfa) == 76);
static_assert(offsetof(CRegionTestInfo, AlfaStartShot) == 80);
static_assert(offsetof(CRegionTestInfo, AlfaEndShot) == 84);
static_assert(offsetof(CRegionTestInfo, x0) == 88);
static_assert(offsetof(CRegionTestInfo, y0) == 92);
static_assert(offsetof(CRegionTestInfo, x1) == 96);
static_assert(offsetof(CRegionTestInfo, y1) == 100);
static_assert(offsetof(CRegionTestInfo, z) == 104);
static_assert(offsetof(CRegionTestInfo, OwnerValue) == 108);
static_assert(offsetof(CRegionTestInfo, OwnerText) == 112);
static_assert(offsetof(CRegionTestInfo, StatusText) == 120);
