/*
 * Turns failed COM calls into exceptions, reads class identifiers from text and polls for
 * conditions.
 */
#include "tests/support/scene/calls.h"

#include <stdexcept>
#include <string>

#include "framework/guid_text.h"

namespace zeltest {

void Require(HRESULT result, const char* call) {
    // Success codes such as S_FALSE throw as well.
    if (result != S_OK) {
        throw std::runtime_error(std::string(call) + " answered 0x" + zel::ToHexString(result, 8));
    }
}

CLSID ToClsid(std::string_view text) {
    CLSID clsid{};
    // Widens character by character, which suits the plain ASCII of an identifier.
    Require(CLSIDFromString(std::wstring(text.begin(), text.end()).c_str(), &clsid), "CLSIDFromString");
    return clsid;
}

// The condition is asked at least once, even with a limit of 0.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(2);
    }
    return true;
}

}  // namespace zeltest
