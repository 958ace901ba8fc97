#pragma once

#include <vector>

#include "framework/com_object.h"
#include "tests/support/scene/calls.h"

namespace zeltest {

// Stands in front of an object and answers as it does, but for the interfaces that a test hides or replaces before it
// hands the facade out.
class CFacade : public zel::ZelComObjectRoot<CFacade, &zel::CLINFO_NULL>, public IUnknown {
public:
    struct Interfaces {
        static bool Find(CFacade& facade, REFIID riid, void** ppv) {
            const auto replaced = std::ranges::find(facade.m_Replacements, riid, &Replacement::iid);
            if (replaced != facade.m_Replacements.end()) {
                *ppv = zel::ZelComPtr<IUnknown>(replaced->answer).Detach();
                return *ppv != nullptr;
            }
            return facade.m_pReal && riid != IID_IMarshal && facade.m_pReal->QueryInterface(riid, ppv) == S_OK;
        }
    };

    // Without a real object, it answers its replacements alone.
    explicit CFacade(IUnknown* real) : m_pReal(real) {}

    static zel::ObjectPtr<CFacade> Of(IUnknown* real) {
        zel::ObjectPtr<CFacade> facade;
        Require(zel::CreateObject(facade, real), "CreateObject");
        return facade;
    }

    // The first word on an interface holds.
    void Replace(REFIID iid, IUnknown* answer) { m_Replacements.push_back({iid, zel::ZelComPtr<IUnknown>(answer)}); }
    void Hide(REFIID iid) { Replace(iid, nullptr); }

private:
    struct Replacement {
        IID iid;
        zel::ZelComPtr<IUnknown> answer;
    };

    zel::ZelComPtr<IUnknown> m_pReal;
    std::vector<Replacement> m_Replacements;
};

}  // namespace zeltest
