#pragma once

#include "interfaces/toolkit_interfaces.h"
#include "tests/support/scene/board.h"
#include "tests/support/scene/region.h"

namespace zeltest {

// A queue and a resource holder straight from the toolkit, with no client object in front of the server. It reaches the
// server region itself, and can do what a well-behaved client never does.
class BareRegion {
public:
    // Makes the queue and the holder only, on a board of this process or, through a proxy, of another.
    explicit BareRegion(const Board& board) : BareRegion(board.Target()) {}
    explicit BareRegion(IUnknown* target);
    // Goes on to put a region on air.
    BareRegion(const Board& board, const Rect& rect, LONG z) : BareRegion(board.Target(), rect, z) {}
    BareRegion(IUnknown* target, const Rect& rect, LONG z);

    // In the name of its own holder, unless it is given another.
    HRESULT CreateServerRegion(IUnknown* holder = nullptr);

    IZelTitleServerRegion* operator->() const { return m_pRegion.Get(); }
    template <class Interface>
    zel::ZelComPtr<Interface> As() const {
        return zeltest::As<Interface>(m_pRegion);
    }
    // Drops the only reference to the server region, and leaves the holder open.
    void Release() { m_pRegion.Release(); }

    IZelResourceHolder* Holder() const { return m_pHolder.Get(); }
    CTitleFifoId Id() const { return m_Id; }

    void Show(const Picture& picture, LONG shot, ULONG infoSize = sizeof(CTitleShotInfoEx)) const;

private:
    zel::ZelComPtr<IZelTitleServerSurface> m_pSurface;
    zel::ZelComPtr<IZelRAMClientFifo> m_pQueue;
    zel::ZelComPtr<IUnknown> m_pBlock;
    zel::ZelComPtr<IZelResourceHolder> m_pHolder = Create<IZelResourceHolder>(zeltk::CLINFO_ZelResourceHolder.clsid);
    zel::ZelComPtr<IZelTitleServerRegion> m_pRegion;
    CTitleFifoId m_Id{};
};

}  // namespace zeltest
