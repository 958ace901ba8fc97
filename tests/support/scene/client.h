#pragma once

#include <string>

#include "tests/support/scene/board.h"
#include "tests/support/scene/region.h"

namespace zeltest {

// A title-playing application: a real client target, connected to a board.
class Client {
public:
    explicit Client(const Board& board);
    // Connects to a board of another process, which has published itself under this class identifier.
    explicit Client(CLSID manager);

    IZelTitleTarget* Target() const { return m_pTarget.Get(); }
    template <class Interface>
    zel::ZelComPtr<Interface> As() const {
        return zeltest::As<Interface>(m_pTarget);
    }
    void Release() { m_pTarget.Release(); }

    // A region as the library makes it: nowhere, transparent and inactive.
    Region CreateRegion(LONGLONG queueBytes = kQueueBytes) const;
    // A region on air, at full alpha and local shot 0. Unless its size is given, the queue holds eight shots or more.
    Region AddRegion(const Rect& rect, LONG z, std::optional<LONGLONG> queueBytes = {}) const;
    // A background region as the library makes it, with an alpha of 0.
    Region CreateBackground(const std::wstring& name, LONG z, ULONG flags = 0, LONG framesInQueue = 4) const;

private:
    static constexpr LONGLONG kQueueBytes = 1 << 20;

    zel::ZelComPtr<IZelTitleTarget> m_pTarget = Create<IZelTitleTarget>(CLSID_ZelTitleTarget);
};

}  // namespace zeltest
