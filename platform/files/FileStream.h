#pragma once
// A stream over a file on disk, with the platform's file-stream creation
// rules: STGM_FAILIFTHERE opens an existing file (fCreate FALSE) or creates a
// new one and fails when it exists (fCreate TRUE). STGM_CREATE, which would
// empty a file in place, is refused (E_INVALIDARG): a file is replaced only
// through replaceFile (FileReplacement.h), which keeps the old one until the
// new one is whole. Errors are the platform's Win32-based codes (0x80070002
// file not found, 0x80070050 file exists, E_ACCESSDENIED...).

#include <string>

#include "platform/StreamBase.h"

HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                               IStream* pstmTemplate, IStream** ppstm);
// SHCreateStreamOnFileEx with fCreate FALSE.
HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm);

class FileStream final : public StreamBase {
 public:
  // Takes ownership of the open descriptor.
  FileStream(int fd, std::u16string name, DWORD mode);

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream** ppstm) override;

 private:
  ~FileStream() override;

  int fd_;
  std::u16string name_;
  DWORD mode_;
};
