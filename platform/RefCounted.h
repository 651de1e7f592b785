#pragma once
// Reference counting for the platform's own small objects (streams, storages,
// enumerators); each class answers QueryInterface itself.

#include <atomic>

#include "platform/Unknown.h"

template <class Interface>
class RefCounted : public Interface {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

  // Hands out `self` for `riid` when it is one of `Interfaces`, with a new reference.
  template <class... Interfaces>
  HRESULT answer(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const bool known = riid == IID_IUnknown || ((riid == uuidof<Interfaces>()) || ...);
    if (!known) return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};
