#pragma once

#include "components/toolkit/memory/shared_memory.h"
#include "framework/result.h"

namespace zeltk {

// A client's view of a segment that the board has made for it. It tells the board when it comes and when it goes.
class CClientSegment {
public:
    ~CClientSegment() {
        if (m_Memory.IsMapped()) {
            m_Memory.Header().client = ClientState::kClosed;
        }
    }

    HRESULT Open(const CSharedName& name, uint64_t bodyBytes) {
        ZEL_RETURN_IF_NOT_OK(m_Memory.Open(name, bodyBytes));
        m_Memory.Header().client = ClientState::kAttached;
        return S_OK;
    }

    BYTE* Body() const { return m_Memory.Body(); }

private:
    CSharedMemory m_Memory;
};

}  // namespace zeltk
