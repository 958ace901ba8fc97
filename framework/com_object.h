#pragma once

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include "framework/com_ptr.h"
#include "framework/result.h"
#include "interfaces/class_record.h"

// A COM class derives from ZelComObjectRoot and its interfaces, and lists what it answers:
//
//     class CLamp : public zel::ZelComObjectRoot<CLamp, &CLINFO_Lamp>, public ILamp2 {
//     public:
//         using Interfaces = zel::InterfaceList<ILamp, ILamp2>;
//     };
//
// It may have a public FinalConstruct and FinalRelease. Its objects are ZelComObject<CLamp>, made by CreateInstance.
namespace zel {

using IZelUnknown = IUnknown;

// What an object answers for itself, whether or not an outer object has aggregated it.
class IZelNonDelegatingUnknown {
public:
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;
    virtual ~IZelNonDelegatingUnknown() = default;
};

// The head of every object: its identity, reference count and marshaler. The object is its own lock, which is there for
// the class's methods; the framework never takes it once the object is constructed.
class ZelUnknown : public std::recursive_mutex, public IZelNonDelegatingUnknown {
public:
    // Answers IUnknown only.
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // The outer object when there is one. It is never counted: an inner object does not keep its outer one alive.
    IUnknown* GetControllingUnknown() const { return m_pControllingUnknown; }

    // A reference for one that holds none, such as the keeper of a pointer that the object clears as it goes: empty
    // once the object has begun to go. For an object that is not aggregated.
    ZelComPtr<IUnknown> TryReference();
    // DisconnectStubs of this object alone.
    HRESULT DisconnectStubs() const;

protected:
    ZelUnknown();

    ULONG InternalAddRef() { return std::max<LONG>(++m_nRefCount, 1); }
    ULONG InternalRelease() { return std::max<LONG>(--m_nRefCount, 0); }
    ULONG ReleaseAndDestroyAtZero();

    void SetOuterUnknown(IUnknown* outer) { m_pControllingUnknown = outer; }
    HRESULT AggregateFreeThreadedMarshaler();
    void ReleaseFreeThreadedMarshaler() { m_pFreeThreadedMarshaler.Release(); }
    bool QueryMarshaler(REFIID riid, void** ppv) const;

private:
    // The non-delegating operations as a real IUnknown: the object's identity, and what an outer object holds.
    class CPrimaryUnknown final : public IUnknown {
    public:
        explicit CPrimaryUnknown(IZelNonDelegatingUnknown& object) : m_Object(object) {}

        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            // While it marshals, the system passes identifiers that lie unaligned in a proxy's format string.
            IID aligned;
            std::memcpy(&aligned, &riid, sizeof(aligned));
            return m_Object.NonDelegatingQueryInterface(aligned, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return m_Object.NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_Object.NonDelegatingRelease(); }

    private:
        IZelNonDelegatingUnknown& m_Object;
    };

    CPrimaryUnknown m_PrimaryUnknown{*this};
    IUnknown* m_pControllingUnknown = &m_PrimaryUnknown;
    std::atomic<LONG> m_nRefCount = 0;
    ZelComPtr<IUnknown> m_pFreeThreadedMarshaler;
};

// The first base of a COM class. What stands here are defaults that the class may replace.
template <class T, const _CLINFO* Record>
class ZelComObjectRoot : public ZelUnknown {
public:
    static constexpr const _CLINFO* kClassRecord = Record;
    static constexpr bool kFreeThreaded = true;

    // Runs once before the object is handed out. Anything but S_OK fails the creation.
    HRESULT FinalConstruct() { return S_OK; }
    // Runs once before the members are destroyed, after a failed FinalConstruct too.
    void FinalRelease() {}
};

// An entry of an interface list that an aggregated object answers. Inner is the member that gives its inner unknown.
template <class Interface, auto Inner>
struct Aggregated {};

// The interfaces that a class answers, in the order in which they are tried.
template <class... Entries>
class InterfaceList {
public:
    template <class T>
    static bool Find([[maybe_unused]] T& object, [[maybe_unused]] REFIID riid, [[maybe_unused]] void** ppv) {
        return (Try(static_cast<Entries*>(nullptr), object, riid, ppv) || ...);
    }

private:
    template <class Interface, class T>
    static bool Try(Interface* /*entry*/, T& object, REFIID riid, void** ppv) {
        if (riid != __uuidof(Interface)) {
            return false;
        }
        Interface* answer = &object;
        answer->AddRef();
        *ppv = answer;
        return true;
    }

    template <class Interface, auto Inner, class T>
    static bool Try(Aggregated<Interface, Inner>* /*entry*/, T& object, REFIID riid, void** ppv) {
        if (riid != __uuidof(Interface)) {
            return false;
        }
        const auto& inner = std::invoke(Inner, object);
        return inner && inner->QueryInterface(riid, ppv) == S_OK;
    }
};

// The most derived class of every object. It supplies IUnknown for all of T's interfaces, and creation and destruction.
template <class T>
class ZelComObject final : public T {
public:
    // Creation as a class object does it. It is a template only so that it does not clash with a class object's own
    // method of this signature.
    template <class = void>
    static HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        if (pOuter != nullptr && riid != IID_IUnknown) {
            return CLASS_E_NOAGGREGATION;
        }
        return Construct(pOuter, [&](ZelComObject& object) { return object.NonDelegatingQueryInterface(riid, ppv); });
    }

    // Creation from inside a module, with the constructor's arguments. The object comes back with a count of 0.
    template <std::same_as<ZelComObject> Object, class... Arguments>
    static HRESULT CreateInstance(Object** pp, Arguments&&... arguments) {
        if (pp == nullptr) {
            return E_POINTER;
        }
        *pp = nullptr;
        const auto handOut = [&](ZelComObject& object) { return Answer(pp, &object); };
        return Construct(nullptr, handOut, std::forward<Arguments>(arguments)...);
    }

    ~ZelComObject() override {
        T::FinalRelease();
        this->ReleaseFreeThreadedMarshaler();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return this->GetControllingUnknown()->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return this->GetControllingUnknown()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return this->GetControllingUnknown()->Release(); }

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        const HRESULT asUnknown = ZelUnknown::NonDelegatingQueryInterface(riid, ppv);
        if (asUnknown != E_NOINTERFACE) {
            return asUnknown;
        }
        if (T::Interfaces::Find(static_cast<T&>(*this), riid, ppv) || this->QueryMarshaler(riid, ppv)) {
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG NonDelegatingAddRef() override { return this->InternalAddRef(); }
    ULONG NonDelegatingRelease() override { return this->ReleaseAndDestroyAtZero(); }

private:
    template <class... Arguments>
    explicit ZelComObject(std::in_place_t /*tag*/, Arguments&&... arguments)
        : T(std::forward<Arguments>(arguments)...) {}

    template <class HandOut, class... Arguments>
    static HRESULT Construct(IUnknown* outer, const HandOut& handOut, Arguments&&... arguments) {
        return Guarded([&] {
            std::unique_ptr<ZelComObject> object(
                new ZelComObject(std::in_place, std::forward<Arguments>(arguments)...));
            if (outer != nullptr) {
                object->SetOuterUnknown(outer);
            }
            // A failed object is destroyed with this reference still counted, so that references taken and dropped in
            // its FinalConstruct or FinalRelease cannot destroy it a second time.
            object->InternalAddRef();
            ZEL_RETURN_IF_NOT_OK(object->T::FinalConstruct());
            if constexpr (T::kFreeThreaded) {
                ZEL_RETURN_IF_NOT_OK(object->AggregateFreeThreadedMarshaler());
            }
            ZEL_RETURN_IF_NOT_OK(handOut(*object));
            object.release()->InternalRelease();
            return S_OK;
        });
    }
};

// Cuts off the clients in other processes of each object, given by its identity: their stubs let go of it, and their
// calls fail from then on. A client that has died would otherwise hold it for good, since nothing here tells COM of its
// death. COM cuts only the calling apartment's stubs, so this cuts those and, from any thread, the multithreaded
// apartment's, for all the objects in one visit; a failure may leave the latter. The stubs of another single-threaded
// apartment are out of reach.
HRESULT DisconnectStubs(std::span<const ZelComPtr<IUnknown>> objects);

// Holds an object of this module by its implementation class.
template <class T>
using ObjectPtr = ZelComPtr<ZelComObject<T>>;

// Creates an object and takes its first reference.
template <class T, class... Arguments>
HRESULT CreateObject(ObjectPtr<T>& out, Arguments&&... arguments) {
    ZelComObject<T>* object = nullptr;
    const HRESULT result = ZelComObject<T>::CreateInstance(&object, std::forward<Arguments>(arguments)...);
    out = ObjectPtr<T>(object);
    return result;
}

// Hands the object's identity to a caller, with a reference.
template <class T>
HRESULT HandOutUnknown(const ZelComPtr<T>& object, IUnknown** out) {
    return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

}  // namespace zel
