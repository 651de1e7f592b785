/*
 * Declares the COM interfaces for a storage and for listing its elements, with no implementation.
 * A storage hands out streams, nested storages and an IEnumSTATSTG through output pointers.
 * Callers reach the methods by their position in the virtual table, so order and signatures must
 * stay as they are.
 */
#pragma once
// Structured storage interfaces: a storage holds named streams and storages.

#include "platform/Stream.h"

// A null-terminated array of element names to leave out of a copy or an open.
using SNB = OLECHAR**;

// The values for the grfFlags of IStorage::MoveElementTo.
enum STGMOVE : DWORD { STGMOVE_MOVE = 0, STGMOVE_COPY = 1, STGMOVE_SHALLOWCOPY = 2 };

struct IEnumSTATSTG : IUnknown {
  QRN_INTERFACE_IID("{0000000D-0000-0000-C000-000000000046}");
  // The caller supplies rgelt with room for celt entries.
  virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  // Gives a second enumerator with a position of its own.
  virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;
};

struct IStorage : IUnknown {
  QRN_INTERFACE_IID("{0000000B-0000-0000-C000-000000000046}");
  virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                               IStream** ppstm) = 0;
  virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                             IStream** ppstm) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                IStorage** ppstg) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                              DWORD reserved, IStorage** ppstg) = 0;
  // The two exclusion lists end differently: rgiidExclude is counted by ciidExclude, while
  // snbExclude runs to its null entry.
  virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) = 0;
  virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                                DWORD grfFlags) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
  virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                                  const FILETIME* pmtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  // grfMask selects the bits to change: bits 1 with mask 3 set the lowest bit, clear the next and
  // leave the rest.
  virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};

// Taken from the interfaces themselves, so each identifier is written only once.
constexpr IID IID_IEnumSTATSTG = IEnumSTATSTG::iid;
constexpr IID IID_IStorage = IStorage::iid;
