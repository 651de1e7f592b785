#pragma once
// QueryInterface over the list of interfaces a class exposes.
//
// A class lists its interfaces once, the first naming its identity:
//
//   class CServer : public CComObjectRootEx<CComSingleThreadModel>, public IServer,
//                   public ISupportErrorInfo {
//     QRN_COM_MAP(IServer, InterfaceVia<IDispatch, IServer>, ISupportErrorInfo)
//     ...
//   };
//
// An entry I answers for uuidof<I>() with the object seen as an I;
// InterfaceVia<I, Base> answers for I through the base Base, for an interface
// the class inherits along more than one path (IDispatch under two duals).
// IUnknown always answers the identity (the first entry), so every QueryInterface
// for IUnknown gives the same pointer. Base interfaces are not implied: list
// each one a client may ask for. A class that serves further interfaces by
// other means defines `HRESULT QueryOtherInterface(REFIID, void**)`, asked
// when no entry matches.

#include <type_traits>

#include "platform/Unknown.h"

template <class Interface, class Base>
struct InterfaceVia {};

namespace interface_map_detail {
template <class Entry>
struct EntryTraits {
  using Interface = Entry;
  template <class T>
  static Interface* cast(T* self) {
    return static_cast<Interface*>(self);
  }
};

template <class I, class Base>
struct EntryTraits<InterfaceVia<I, Base>> {
  using Interface = I;
  template <class T>
  static Interface* cast(T* self) {
    return static_cast<Interface*>(static_cast<Base*>(self));
  }
};

template <class First, class... Rest>
struct FirstOf {
  using type = First;
};

template <class T>
concept HasOtherInterfaces = requires(T* t, REFIID riid, void** ppv) {
  { t->QueryOtherInterface(riid, ppv) } -> std::same_as<HRESULT>;
};
}  // namespace interface_map_detail

template <class... Entries>
struct InterfaceList {
  static_assert(sizeof...(Entries) > 0, "a class exposes at least one interface");

  template <class T>
  static IUnknown* identity(T* self) {
    using First = typename interface_map_detail::FirstOf<Entries...>::type;
    return static_cast<IUnknown*>(interface_map_detail::EntryTraits<First>::cast(self));
  }

  // S_OK with an added reference, E_NOINTERFACE (and a null *ppv) otherwise.
  template <class T>
  static HRESULT query(T* self, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
      IUnknown* unknown = identity(self);
      unknown->AddRef();
      *ppv = unknown;
      return S_OK;
    }
    const bool found = (hand<Entries>(self, riid, ppv) || ...);
    if (found) return S_OK;
    if constexpr (interface_map_detail::HasOtherInterfaces<T>) return self->QueryOtherInterface(riid, ppv);
    return E_NOINTERFACE;
  }

 private:
  template <class Entry, class T>
  static bool hand(T* self, REFIID riid, void** ppv) {
    using Traits = interface_map_detail::EntryTraits<Entry>;
    if (riid != uuidof<typename Traits::Interface>()) return false;
    auto* pointer = Traits::cast(self);
    pointer->AddRef();
    *ppv = pointer;
    return true;
  }
};

// Declares the interface list of a class, and its GetUnknown and
// _InternalQueryInterface, which CComObject<T> and the class itself use.
#define QRN_COM_MAP(...)                                             \
 public:                                                             \
  using ComInterfaceMap = ::InterfaceList<__VA_ARGS__>;              \
  IUnknown* GetUnknown() { return ComInterfaceMap::identity(this); } \
  HRESULT _InternalQueryInterface(REFIID riid, void** ppvObject) {   \
    return ComInterfaceMap::query(this, riid, ppvObject);            \
  }
