#pragma once

#include <optional>
#include <span>
#include <string>

#include "interfaces/title_interfaces.h"
#include "tests/support/scene/calls.h"
#include "tests/support/scene/picture.h"

namespace zeltest {

// What is said about a picture when it is queued.
struct Shot {
    std::optional<LONG> number{};  // The region's next shot unless it is given.
    CTitleShotDataType type = TitleShotDataType_BGRA;
    LONG alpha = 255;
    bool wholeWhenLate = true;
};

// An application's reference to one of its regions. Copies share the region.
class Region {
public:
    Region() = default;
    explicit Region(IUnknown* region) : m_pRegion(zeltest::As<IZelTitleRegionEx3>(region)) {}

    IZelTitleRegionEx3* operator->() const { return m_pRegion.Get(); }
    template <class Interface>
    zel::ZelComPtr<Interface> As() const {
        return zeltest::As<Interface>(m_pRegion);
    }
    void Release() { m_pRegion.Release(); }

    CRegionInfo Placement() const;
    // The local shot that the next frame shows.
    LONG NextShot() const;
    // Sets the fields, and gives those that were refused.
    ULONG TrySet(ULONG fields, CRegionInfo info) const;

    void Place(const Rect& rect) const;
    void SetDepth(LONG z) const;
    void SetAlpha(LONG alpha) const;
    void Fade(LONG toAlpha, LONG fromShot, LONG toShot) const;
    void SetLocalShot(LONG shot) const;
    void ShowLateShotsByHalf(bool byHalf = true) const;
    void Activate(bool running = true) const;
    void Deactivate() const;
    void Name(const std::wstring& name) const;

    // Writes the picture straight into the queue.
    void Show(const Picture& picture, const Shot& shot = {}) const;
    // Queues the bytes under a description that need not be true.
    HRESULT Commit(std::span<const BYTE> bytes, CTitleShotInfoEx info) const;
    // Hands the picture, in the shot's type, to AddShot, which is asked to store it in the second type.
    HRESULT AddShot(const Picture& picture, const Shot& shot = {},
                    CTitleShotDataType storedType = TitleShotDataType_BGRA) const;

private:
    void Set(ULONG fields, const CRegionInfo& info) const;
    CTitleShotInfoEx Describe(const Picture& picture, const Shot& shot) const;

    zel::ZelComPtr<IZelTitleRegionEx3> m_pRegion;
};

// A placement with a rectangle and a depth, and zeros elsewhere.
CRegionInfo PlacementOf(const Rect& rect, LONG z = 0);
Rect RectOf(const CRegionInfo& info);

}  // namespace zeltest
