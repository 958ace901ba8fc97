/*
 * Drives one title region through its COM interface on a test's behalf. The setters fill a
 * CRegionInfo and pass it with a field mask to Set, which accepts no refusal, while TrySet hands
 * the refused fields back. Pictures go out by two routes: Show encodes one and lets Commit write
 * it into space that the region grants, and AddShot passes the encoded bytes over. Both take the
 * description from Describe, which may ask the region for its next shot.
 */
#include "tests/support/scene/region.h"

#include <algorithm>

#include "framework/result.h"
#include "tests/support/scene/pixel_types.h"

namespace zeltest {

CRegionInfo PlacementOf(const Rect& rect, LONG z) {
    return {rect.x0, rect.y0, rect.x1, rect.y1, z, 0, 0, 0, 0, 0, 0, 0};
}

Rect RectOf(const CRegionInfo& info) {
    return {info.x0, info.y0, info.x1, info.y1};
}

CRegionInfo Region::Placement() const {
    CRegionInfo info{};
    Require(m_pRegion->GetParameters(&info), "GetParameters");
    return info;
}

LONG Region::NextShot() const {
    // A frame publishes the placement before it moves on to the next shot. Any request publishes it anew.
    Set(0, {});
    return Placement().CurrShot;
}

ULONG Region::TrySet(ULONG fields, CRegionInfo info) const {
    CZelTitleRegionPlacementFlds refused{};
    // S_FALSE with a nonzero refused mask counts as success, since the caller gets the mask.
    // S_FALSE with nothing refused still fails.
    const HRESULT result = m_pRegion->SetParameters(static_cast<CZelTitleRegionPlacementFlds>(fields), &refused, &info);
    Require(result == S_FALSE && refused != 0 ? S_OK : result, "SetParameters");
    return refused;
}

void Region::Set(ULONG fields, const CRegionInfo& info) const {
    Require(TrySet(fields, info) == 0 ? S_OK : S_FALSE, "SetParameters");
}

void Region::Place(const Rect& rect) const {
    Set(ZelTRG_XYPosition, PlacementOf(rect));
}

void Region::SetDepth(LONG z) const {
    Set(ZelTRG_ZOrder, PlacementOf({}, z));
}

void Region::SetAlpha(LONG alpha) const {
    CRegionInfo info{};
    info.alfa = alpha;
    Set(ZelTRG_Alfa, info);
}

void Region::Fade(LONG toAlpha, LONG fromShot, LONG toShot) const {
    CRegionInfo info{};
    info.ToAlfa = toAlpha;
    info.FromAlfaShot = fromShot;
    info.ToAlfaShot = toShot;
    // Both shot numbers travel under the ToAlfa flag; no flag of their own is passed.
    Set(ZelTRG_ToAlfa, info);
}

void Region::SetLocalShot(LONG shot) const {
    CRegionInfo info{};
    info.CurrShot = shot;
    Set(ZelTRG_CurrShot, info);
}

void Region::ShowLateShotsByHalf(bool byHalf) const {
    CRegionInfo info{};
    info.ShowLastHalfShot = byHalf ? 1 : 0;
    Set(ZelTRG_ShowLastHalfShot, info);
}

void Region::Activate(bool running) const {
    Require(m_pRegion->SetActive(1, running ? 1 : 0, 0), "SetActive");
}

void Region::Deactivate() const {
    Require(m_pRegion->SetActive(0, 0, 0), "SetActive");
}

void Region::Name(const std::wstring& name) const {
    Require(As<IZelTitleRegionName>()->SetTitleRegionName(Bstr(name)), "SetTitleRegionName");
}

void Region::Show(const Picture& picture, const Shot& shot) const {
    Require(Commit(Encode(picture, shot.type), Describe(picture, shot)), "Queueing a shot");
}

HRESULT Region::Commit(std::span<const BYTE> bytes, CTitleShotInfoEx info) const {
    const auto size = static_cast<ULONG>(bytes.size());
    BYTE* space = nullptr;
    ULONG granted = 0;
    // When no space is granted, the method returns here, so nothing is copied or confirmed.
    ZEL_RETURN_IF_NOT_OK(m_pRegion->GetShotBuff(size, size, &space, &granted, 0));
    std::ranges::copy(bytes, space);
    return m_pRegion->ConfirmShotSizeEx(0, size, &info);
}

HRESULT Region::AddShot(const Picture& picture, const Shot& shot, CTitleShotDataType storedType) const {
    std::vector<BYTE> bytes = Encode(picture, shot.type);
    CTitleShotInfoEx info = Describe(picture, shot);
    // Only the description changes. The bytes and the line length stay in shot.type, so a UYVY
    // shot with the default storedType is described as BGRA.
    info.DataType = storedType;
    return m_pRegion->AddShot(shot.type, bytes.data(), static_cast<ULONG>(bytes.size()),
                              LineBytes(shot.type, picture.Width()), &info, 0);
}

CTitleShotInfoEx Region::Describe(const Picture& picture, const Shot& shot) const {
    // Number 0 counts as given, because the test is whether the optional holds a value. Without
    // one, NextShot first sends the region a SetParameters request with an empty mask.
    const LONG number = shot.number ? *shot.number : NextShot();
    return {0, shot.type, number, picture.Width(), picture.Height(), shot.alpha, shot.wholeWhenLate ? 1 : 0};
}

}  // namespace zeltest
