#pragma once

#include <memory>
#include <vector>

#include "framework/com_bstr.h"
#include "framework/com_ptr.h"
#include "tests/survival/hostile_method.h"
#include "tests/survival/trial.h"

namespace zeltest {

using Object = zel::ZelComPtr<IUnknown>;

// Makes calls with extreme arguments, mixed with enough plausible ones to get past the first checks. Only the sizes of
// buffers are honest, and each buffer ends at a page that may not be touched.
class HostileArguments {
public:
    // The buffers are filled with one of these bytes, and the objects are passed wherever one is asked for.
    HostileArguments(Dice& dice, std::vector<BYTE> fillings, std::vector<Object> objects);

    // An object that the method hands out is put into `made`.
    HRESULT Call(const Method& method, void* object, Object& made);

    // Shot numbers cluster round this global shot, and round 0.
    void SetGlobalShot(LONG shot) { m_nGlobalShot = shot; }
    LONG Number();
    CTitleShotInfoEx ShotInfo();

private:
    uint64_t Argument(const Parameter& parameter, BYTE* end, size_t elements);
    void Fill(const Parameter& parameter, BYTE* pointee, size_t bytes);
    double Real();
    CRegionInfo Placement();
    template <class Record>
    Record Spoilt(const Record& plausible);
    BYTE* EndOfBuffer(size_t parameter) const;

    Dice& m_Dice;
    std::vector<BYTE> m_Fillings;
    std::vector<Object> m_Objects;
    std::vector<zel::ZelComBSTR> m_Texts;
    std::shared_ptr<BYTE> m_pPages;
    LONG m_nGlobalShot = 0;
};

}  // namespace zeltest
