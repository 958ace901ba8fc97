#pragma once

#include <windows.h>

#include <objbase.h>

namespace zeltest {

// While it lives, one entry of a table of functions, if there is one, holds a replacement.
class CRedirect {
public:
    CRedirect(void** slot, void* replacement) : m_pSlot(slot), m_pOriginal(Exchange(replacement)) {}
    CRedirect(const CRedirect&) = delete;
    CRedirect& operator=(const CRedirect&) = delete;
    ~CRedirect() { Exchange(m_pOriginal); }

private:
    void* Exchange(void* function) const;

    void** m_pSlot;
    void* m_pOriginal;
};

// Redirects a loaded DLL's calls of one imported function. A DLL that does not import the function is left as it is.
class CImportRedirect : CRedirect {
public:
    template <class Function>
    CImportRedirect(const wchar_t* dll, const char* function, Function* replacement)
        : CRedirect(FindSlot(dll, function), reinterpret_cast<void*>(replacement)) {}

private:
    static void** FindSlot(const wchar_t* dll, const char* function);
};

// Redirects one method, given by its position, of every object of this object's class.
class CMethodRedirect : CRedirect {
public:
    template <class Function>
    CMethodRedirect(IUnknown* object, int position, Function* replacement)
        : CRedirect(*reinterpret_cast<void***>(object) + position, reinterpret_cast<void*>(replacement)) {}
};

}  // namespace zeltest
