#pragma once
// The bytes behind a memory stream, shared by the stream and its clones: a
// global memory block, or a stream element of a compound file.

#include <string>
#include <vector>

#include "platform/HResult.h"
#include "platform/Types.h"

class StreamBytes {
 public:
  virtual ~StreamBytes() = default;
  // Null once the owner is gone (a released or reverted storage): the stream then answers STG_E_REVERTED.
  virtual std::vector<BYTE>* bytes() = 0;
  virtual bool writable() const { return true; }
  // Called before every change of the bytes, once the change is allowed.
  virtual void changing() {}
  // Called after every change of the bytes.
  virtual void changed() {}
  // The stream's Commit: where the bytes have a place on disk, they go there now.
  virtual HRESULT commit() { return S_OK; }
  // The name and mode Stat reports.
  virtual std::u16string name() const { return {}; }
  virtual DWORD mode() const { return 0x00000002; /* STGM_READWRITE */ }
};
