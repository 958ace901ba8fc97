#include "framework/com_object.h"

#include "framework/module_cache.h"
#include "framework/ready_mutex.h"

namespace zel {

ZelUnknown::ZelUnknown() {
    MakeReady<std::recursive_mutex>(*this);
}

HRESULT ZelUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (riid != IID_IUnknown) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    NonDelegatingAddRef();
    *ppv = static_cast<IUnknown*>(&m_PrimaryUnknown);
    return S_OK;
}

ULONG ZelUnknown::ReleaseAndDestroyAtZero() {
    const LONG count = --m_nRefCount;
    if (count != 0) {
        return std::max<LONG>(count, 1);
    }
    // References taken and dropped during destruction must not reach 0 again.
    ++m_nRefCount;
    delete this;
    return 0;
}

HRESULT ZelUnknown::AggregateFreeThreadedMarshaler() {
    const auto create =
        CModuleCache::GetProc<decltype(&CoCreateFreeThreadedMarshaler)>("Ole32.dll", "CoCreateFreeThreadedMarshaler");
    return create != nullptr ? create(m_pControllingUnknown, m_pFreeThreadedMarshaler.Put()) : S_OK;
}

bool ZelUnknown::QueryMarshaler(REFIID riid, void** ppv) const {
    return m_pFreeThreadedMarshaler && riid == IID_IMarshal &&
           m_pFreeThreadedMarshaler->QueryInterface(riid, ppv) == S_OK;
}

}  // namespace zel
