#pragma once

#include <windows.h>

#include <objbase.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace zel {

// Owns one reference to an interface. It is not synchronised.
template <class T>
class ZelComPtr {
public:
    ZelComPtr() = default;
    ZelComPtr(std::nullptr_t) {}

    explicit ZelComPtr(T* pointer) : m_p(pointer) {
        if (m_p != nullptr) {
            m_p->AddRef();
        }
    }

    // From another interface of the object, by a query; empty when the object refuses.
    template <class Other>
        requires(!std::is_same_v<Other, T>)
    explicit ZelComPtr(Other* other) : ZelComPtr(QueryFrom(other)) {}

    template <class Other>
        requires(!std::is_same_v<Other, T>)
    explicit ZelComPtr(const ZelComPtr<Other>& other) : ZelComPtr(other.Get()) {}

    ZelComPtr(const ZelComPtr& other) : ZelComPtr(other.m_p) {}
    ZelComPtr(ZelComPtr&& other) noexcept : m_p(other.Detach()) {}

    ZelComPtr& operator=(ZelComPtr other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }

    ~ZelComPtr() { Release(); }

    template <class Other>
    static ZelComPtr QueryFrom(Other* other) {
        ZelComPtr result;
        void* answer = nullptr;
        if (other != nullptr && other->QueryInterface(__uuidof(T), &answer) == S_OK) {
            result.m_p = static_cast<T*>(answer);
        }
        return result;
    }

    // The holder is empty before the object hears of it, so a destructor that comes back here finds nothing.
    ZelComPtr& Release() {
        if (T* old = Detach()) {
            old->Release();
        }
        return *this;
    }

    // The caller takes over the reference.
    T* Detach() { return std::exchange(m_p, nullptr); }

    // Empties the holder and gives the place for an output parameter.
    T** Put() { return &Release().m_p; }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const ZelComPtr&) const = default;

private:
    T* m_p = nullptr;
};

// A query whose result matters. The source is a raw pointer or a holder.
template <class Source, class T>
HRESULT Query(const Source& source, ZelComPtr<T>& out) {
    return source ? source->QueryInterface(__uuidof(T), out.PutVoid()) : E_POINTER;
}

// Whether calls to the object leave the caller's apartment, and so perhaps its process. COM's proxy manager answers
// IClientSecurity for every proxy, and no object of the caller's own apartment does.
inline bool IsProxy(IUnknown* object) {
    return ZelComPtr<IClientSecurity>::QueryFrom(object) != nullptr;
}

}  // namespace zel
