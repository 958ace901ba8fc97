#pragma once

#include <array>
#include <atomic>

#include "interfaces/title_interfaces.h"

namespace zeltv {

// The target's numbered properties. Each is a single value that is read and written whole, so there is no lock.
class CTargetProperties {
public:
    CTargetProperties();

    static bool Exists(ZelServerTargetProperty index) { return static_cast<ULONG>(index) < kCount; }

    LONG Get(ZelServerTargetProperty index) const { return m_Values[index].load(std::memory_order_relaxed); }
    bool IsOn(ZelServerTargetProperty index) const { return Get(index) != 0; }
    void Set(ZelServerTargetProperty index, LONG value);

    CTitleShotDataType TargetFrameDataType() const;
    LONG TargetFrameBytesPerPixel() const;

private:
    static constexpr ULONG kCount = ZelServerTargetProperty_SemiHardDataType + 1;

    std::array<std::atomic<LONG>, kCount> m_Values{};
};

}  // namespace zeltv
