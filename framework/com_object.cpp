#include "framework/com_object.h"

#include <limits>

#include "framework/module_cache.h"
#include "framework/os_services.h"
#include "framework/ready_mutex.h"

namespace zel {
namespace {

// A count far from 0, which references taken and dropped in a destructor never bring back to 0.
constexpr LONG kDestroying = std::numeric_limits<LONG>::min() / 2;

// The identity of an object and nothing else, for the one call that it lives on the caller's stack. CoDisconnectObject
// leaves the work to an object's IMarshal, and the free-threaded marshaler's disconnects nothing under Wine; shown
// this, it finds the object's stubs by its identity itself.
class CIdentityOnly final : public IUnknown {
public:
    explicit CIdentityOnly(IUnknown& object) : m_Object(object) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        return riid == IID_IUnknown ? m_Object.QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

private:
    IUnknown& m_Object;
};

}  // namespace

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
    // References taken and dropped during destruction must not reach 0 again, and TryReference takes none.
    m_nRefCount = kDestroying;
    delete this;
    return 0;
}

ZelComPtr<IUnknown> ZelUnknown::TryReference() {
    LONG count = m_nRefCount;
    do {
        if (count <= 0) {
            return nullptr;
        }
    } while (!m_nRefCount.compare_exchange_weak(count, count + 1));
    ZelComPtr<IUnknown> reference;
    *reference.Put() = &m_PrimaryUnknown;
    return reference;
}

HRESULT ZelUnknown::DisconnectStubs() const {
    const ZelComPtr<IUnknown> identity(m_pControllingUnknown);
    return zel::DisconnectStubs(std::span(&identity, 1));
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

HRESULT DisconnectStubs(std::span<const ZelComPtr<IUnknown>> objects) {
    const auto disconnect = [objects] {
        for (const ZelComPtr<IUnknown>& object : objects) {
            CIdentityOnly identity(*object);
            CoDisconnectObject(&identity, 0);
        }
        return S_OK;
    };
    if (!OsIsInMultithreadedApartment()) {
        disconnect();
    }
    return OsRunInMultithreadedApartment(disconnect);
}

}  // namespace zel
