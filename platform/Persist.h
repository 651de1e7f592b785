/*
 * Pure virtual COM contracts whose declaration order fixes the vtable layout, so reordering or
 * inserting a method breaks callers built against the interface.
 */
#pragma once
// Object persistence interfaces: an object that saves itself into, and loads
// itself from, a stream or a storage.

#include "platform/Storage.h"

struct IPersist : IUnknown {
  QRN_INTERFACE_IID("{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};

struct IPersistStream : IPersist {
  QRN_INTERFACE_IID("{00000109-0000-0000-C000-000000000046}");
  // S_OK means changed since the last save and S_FALSE means unchanged; both are success codes, so
  // compare with S_OK, as SUCCEEDED is true either way.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
};

// Not derived from IPersistStream, though its first slots match it.
struct IPersistStreamInit : IPersist {
  QRN_INTERFACE_IID("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
  // Gives a new object its default state in place of Load; an object gets one or the other.
  virtual HRESULT InitNew() = 0;
};

struct IPersistStorage : IPersist {
  QRN_INTERFACE_IID("{0000010A-0000-0000-C000-000000000046}");
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT InitNew(IStorage* pStg) = 0;
  virtual HRESULT Load(IStorage* pStg) = 0;
  virtual HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
  // Ends the no-write state that Save or HandsOffStorage began; after HandsOffStorage, pStgNew
  // must supply the storage to use from then on.
  virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;
  virtual HRESULT HandsOffStorage() = 0;
};

constexpr IID IID_IPersist = IPersist::iid;
constexpr IID IID_IPersistStream = IPersistStream::iid;
constexpr IID IID_IPersistStreamInit = IPersistStreamInit::iid;
constexpr IID IID_IPersistStorage = IPersistStorage::iid;
