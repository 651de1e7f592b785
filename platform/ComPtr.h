#pragma once
// Smart interface pointers: CComPtr<T> holds one reference to a T and
// CComQIPtr<T> also obtains T from another interface through QueryInterface.

#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/ComCreateForward.h"
#include "platform/Unknown.h"

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  CComPtr(std::nullptr_t) noexcept {}
  CComPtr(T* lp) noexcept : p(lp) {
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* lp) noexcept {
    if (lp != p) {
      if (lp) lp->AddRef();
      T* old = std::exchange(p, lp);
      if (old) old->Release();
    }
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      T* old = std::exchange(p, std::exchange(other.p, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  operator T*() const noexcept { return p; }
  T& operator*() const {
    assert(p);
    return *p;
  }
  T* operator->() const {
    assert(p);
    return p;
  }
  // For out-parameters: the pointer must be empty, or its reference would leak.
  T** operator&() {
    assert(!p);
    return &p;
  }
  // Comparisons with pointers and nullptr go through the conversion to T*.
  bool operator!() const noexcept { return p == nullptr; }

  // Releases the held reference and empties the pointer.
  void Release() noexcept {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  // Takes over a reference the caller already owns.
  void Attach(T* lp) noexcept {
    T* old = std::exchange(p, lp);
    if (old) old->Release();
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(p, nullptr); }
  // Hands a new reference to an out-parameter.
  HRESULT CopyTo(T** ppT) const noexcept {
    if (!ppT) return E_POINTER;
    *ppT = p;
    if (p) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) const noexcept {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
  }
  // True when both point at the same object (compared through IUnknown identity).
  bool IsEqualObject(IUnknown* other) const noexcept {
    if (!p && !other) return true;
    if (!p || !other) return false;
    IUnknown* mine = nullptr;
    IUnknown* theirs = nullptr;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
    other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
    const bool same = mine && mine == theirs;
    if (mine) mine->Release();
    if (theirs) theirs->Release();
    return same;
  }
  // Creates an object of the class and holds its T; the pointer must be empty.
  HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter = nullptr,
                           DWORD dwClsContext = comptr_detail::kAllClassContexts) {
    assert(!p);
    return ::CoCreateInstance(rclsid, pUnkOuter, dwClsContext, uuidof<T>(), reinterpret_cast<void**>(&p));
  }

  T* p = nullptr;
};

template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(std::nullptr_t) noexcept {}
  CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  CComQIPtr(IUnknown* lp) noexcept requires(!std::is_same_v<T, IUnknown>) { query(lp); }
  template <class Other>
  requires(!std::is_same_v<Other, T> && std::is_base_of_v<IUnknown, Other>)
      CComQIPtr(const CComPtr<Other>& other)
  noexcept { query(other.p); }

  CComQIPtr& operator=(T* lp) noexcept {
    CComPtr<T>::operator=(lp);
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) noexcept {
    CComPtr<T>::operator=(other.p);
    return *this;
  }
  CComQIPtr& operator=(IUnknown* lp) noexcept requires(!std::is_same_v<T, IUnknown>) {
    T* found = nullptr;
    if (lp) lp->QueryInterface(uuidof<T>(), reinterpret_cast<void**>(&found));
    this->Attach(found);
    return *this;
  }

 private:
  void query(IUnknown* lp) noexcept {
    if (lp) lp->QueryInterface(uuidof<T>(), reinterpret_cast<void**>(&this->p));
  }
};
