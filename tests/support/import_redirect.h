#pragma once

#include <windows.h>

namespace zeltest {

// While it lives, a loaded DLL's calls of one imported function go to a replacement. A DLL that does not import the
// function is left as it is.
class CImportRedirect {
public:
    template <class Function>
    CImportRedirect(const wchar_t* dll, const char* function, Function* replacement)
        : m_pSlot(FindSlot(dll, function)) {
        m_pOriginal = Exchange(reinterpret_cast<void*>(replacement));
    }
    CImportRedirect(const CImportRedirect&) = delete;
    CImportRedirect& operator=(const CImportRedirect&) = delete;
    ~CImportRedirect() { Exchange(m_pOriginal); }

private:
    static void** FindSlot(const wchar_t* dll, const char* function);
    void* Exchange(void* function) const;

    void** m_pSlot;
    void* m_pOriginal = nullptr;
};

}  // namespace zeltest
