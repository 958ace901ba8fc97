#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// How far each language's sound has come, so that a callback object that starts late can be brought level with it. The
// region's lock guards it. A language without a counter is not counted.
class CSoundPositions {
public:
    // Makes as many of the counters as memory allows.
    void Create(LONG languages) noexcept;

    void Restart(LONG language, LONG shot);
    void Advance(LONG language, ULONG cb);

    // Tells the object each language's last sound shot, and gives it silence for the sound that it has missed.
    HRESULT BringLevel(IUnknown* callback) const;

private:
    bool Has(LONG language) const { return language >= 0 && static_cast<size_t>(language) < m_SoundShot.size(); }

    template <class Callback, class... Index>
    HRESULT Replay(Callback& callback, LONG language, Index... index) const;

    std::vector<LONG> m_SoundShot;
    std::vector<uint64_t> m_SoundBytes;
};

}  // namespace zeltv
