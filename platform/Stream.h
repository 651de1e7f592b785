/*
 * Declares the contract between stream callers and implementations: two abstract interfaces, the
 * STATSTG record that Stat fills, and the flags passed to their methods. IStream extends
 * ISequentialStream, so code that only reads and writes in sequence can take the smaller
 * interface. The order of the virtual methods is part of the contract, because callers reach them
 * by vtable slot.
 */
#pragma once
// Stream interfaces and their constants, with the platform's values.

#include "platform/Unknown.h"

struct STATSTG {
  LPOLESTR pwcsName;  // allocated with CoTaskMemAlloc; freed by the caller
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

enum STGTY : DWORD { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum STREAM_SEEK : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : DWORD { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 };
// Apart from the zero default these are single bits, so Commit can take several of them joined
// with |.
enum STGC : DWORD {
  STGC_DEFAULT = 0,
  STGC_OVERWRITE = 1,
  STGC_ONLYIFCURRENT = 2,
  STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4,
  STGC_CONSOLIDATE = 8
};

// STGM_DIRECT, STGM_READ and STGM_FAILIFTHERE are all 0: they mean that other flags are absent,
// and a test with & can never find them.
constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_SIMPLE = 0x08000000;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
// The sharing modes are values of one field, not separate bits: STGM_SHARE_DENY_READ (0x30)
// contains the bits of both 0x20 and 0x10. Mask with 0x70 and compare the result.
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_PRIORITY = 0x00040000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
constexpr DWORD STGM_NOSCRATCH = 0x00100000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;

struct ISequentialStream : IUnknown {
  QRN_INTERFACE_IID("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
  // Success does not promise cb bytes: a read at the end of the stream may deliver fewer, so
  // callers must look at pcbRead.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : ISequentialStream {
  QRN_INTERFACE_IID("{0000000C-0000-0000-C000-000000000046}");
  // dlibMove is signed, so a seek can go backwards from the current position or the end; dwOrigin
  // takes a STREAM_SEEK value.
  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                         ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  // With STATFLAG_NONAME the caller asks for no name and so has no pwcsName to free.
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;
};

constexpr IID IID_ISequentialStream = ISequentialStream::iid;
constexpr IID IID_IStream = IStream::iid;
