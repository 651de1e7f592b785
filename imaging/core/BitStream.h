#pragma once
// A buffered byte and bit reader-writer over a CFile, most significant bit
// first. Single bytes are served from the buffer; transfers at least as large
// as the buffer bypass it. File exceptions pass through to the caller; the end
// of the file shows as a short Read or a false ReadByte / ReadBits.

#include <span>
#include <vector>

#include "imaging/core/File.h"
#include "imaging/core/FreshMemory.h"
#include "imaging/core/Object.h"

class CBitStream : public CObject {
 public:
  explicit CBitStream(CFile* file = nullptr, UINT bufferSize = 0);
  ~CBitStream() override;

  // Detaches any previous file; returns it.
  CFile* Attach(CFile* file, UINT bufferSize);
  // Gives unread look-ahead back to the file (or writes pending bytes) and forgets it.
  CFile* Detach();
  CFile* GetFile() const { return file_; }
  void SetBufferSize(UINT size);
  UINT GetBufferSize() const { return static_cast<UINT>(buffer_.size()); }

  virtual bool ReadByte(BYTE& byte);
  virtual void WriteByte(const BYTE& byte);

  UINT Read(void* buffer, UINT count);
  // The next count bytes (fewer at the end of the file), the stream and the
  // file left as Read leaves them. A plain CMemFile hands them out where they
  // lie in its memory; a derived one may read differently, so it and every
  // other file read them into `copy`. The bytes stay valid until the file
  // or `copy` changes.
  std::span<const BYTE> ReadInPlace(UINT count, imaging::FreshVector<BYTE>& copy);
  void Write(const void* buffer, UINT count);
  ULONGLONG Seek(ULONGLONG position);
  ULONGLONG GetPosition() const;

  // n from 1 to 32; false when the file ended (value then incomplete).
  bool ReadBits(DWORD& value, int n);
  bool ReadBit(DWORD& bit);
  bool AppendBit(DWORD& value);
  // The low n bits of value, n from 0 to 32.
  void WriteBits(const DWORD& value, int n);
  void WriteBit(const DWORD& bit);
  // Byte-aligned transfers: a pending write byte is completed (with 1 bits for
  // WriteAligned, 0 bits for ReadAligned) and held read bits are dropped.
  UINT ReadAligned(void* buffer, UINT count);
  void WriteAligned(const void* buffer, UINT count);
  // Drops held read bits so the next ReadBits starts on a byte boundary.
  void SkipToByte() {
    readCount_ = 0;
    readBits_ = 0;
  }

  void Flush();
  // Forgets buffered bytes and bit state without touching the file (used
  // while unwinding after an error).
  void ResetState();

 protected:
  virtual UINT FileRead(void* buffer, UINT count) { return file_->Read(buffer, count); }
  virtual void FileWrite(const void* buffer, UINT count) { file_->Write(buffer, count); }
  virtual ULONGLONG FileSeek(LONGLONG offset, UINT from) { return file_->Seek(offset, from); }

 private:
  bool Buffered() const { return !buffer_.empty(); }
  void EnterReadMode();
  void EnterWriteMode();
  void FlushPendingBits(BYTE fill);
  // Writes buffered bytes, or gives unread ones back to the file.
  void FlushBuffer();
  UINT FillBuffer();
  void DropBuffer() {
    fill_ = position_ = 0;
    unloaded_ = false;
  }
  // Copies in the buffered bytes ReadInPlace moved past without copying.
  void LoadBuffer();

  CFile* file_ = nullptr;
  BYTE readBits_ = 0;  // right-aligned bits not yet consumed
  int readCount_ = 0;
  BYTE writeByte_ = 0;  // bits collected from the top down
  int writeCount_ = 0;
  std::vector<BYTE> buffer_;
  UINT fill_ = 0;
  UINT position_ = 0;
  bool writeMode_ = false;
  // Set while buffer_[0, fill_) stands for the memory file's bytes from
  // unloadedFrom_ on, not yet copied in.
  bool unloaded_ = false;
  ULONGLONG unloadedFrom_ = 0;
};
