#include "framework/guid_text.h"

#include <algorithm>

namespace zel {

std::string ToHexString(uint64_t value, int digits) {
    std::string text(std::max(digits, 0), '0');
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
        *digit = "0123456789ABCDEF"[value % 16];
        value /= 16;
    }
    return text;
}

std::string GuidToString(const GUID& guid) {
    std::string text = "{";
    text += ToHexString(guid.Data1, 8) + "-" + ToHexString(guid.Data2, 4) + "-" + ToHexString(guid.Data3, 4);
    for (size_t i = 0; i < sizeof guid.Data4; ++i) {
        text += i == 0 || i == 2 ? "-" : "";
        text += ToHexString(guid.Data4[i], 2);
    }
    return text + "}";
}

}  // namespace zel
