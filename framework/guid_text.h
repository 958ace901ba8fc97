#pragma once

#include <guiddef.h>

#include <cstdint>
#include <string>

namespace zel {

// The lowest digits of the value, in upper case.
std::string ToHexString(uint64_t value, int digits);

// The braced form that the registry uses.
std::string GuidToString(const GUID& guid);

}  // namespace zel
