/*
 * Turns a result other than S_OK into an exception that names the call and its code.
 */
#include "examples/common/calls.h"

#include <stdexcept>
#include <string>

#include "framework/guid_text.h"

namespace example {

void Check(HRESULT result, const char* call) {
    if (result != S_OK) {
        throw std::runtime_error(std::string(call) + " answered 0x" + zel::ToHexString(static_cast<ULONG>(result), 8));
    }
}

}  // namespace example
