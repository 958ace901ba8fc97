#pragma once

#include "framework/com_bstr.h"
#include "framework/result.h"

namespace zeltk {

// What diagnostic tools are told about an owner.
struct OwnerInfo {
    GUID id{};
    zel::ZelComBSTR program;
    ULONG processId = 0;
    zel::ZelComBSTR name;

    // Fills the outputs that are not null. A failure leaves the caller nothing to free.
    HRESULT CopyTo(GUID* pId, BSTR* pProgram, ULONG* pProcessId, BSTR* pName) const {
        zel::Answer(pId, id);
        zel::Answer(pProcessId, processId);
        zel::Answer(pProgram, nullptr);
        zel::Answer(pName, nullptr);
        return zel::Guarded([&] {
            zel::ZelComBSTR programCopy = zel::ZelComBSTR::CopyOf(pProgram != nullptr ? program.Get() : nullptr);
            zel::ZelComBSTR nameCopy = zel::ZelComBSTR::CopyOf(pName != nullptr ? name.Get() : nullptr);
            zel::Answer(pProgram, programCopy.Detach());
            zel::Answer(pName, nameCopy.Detach());
            return S_OK;
        });
    }
};

}  // namespace zeltk
