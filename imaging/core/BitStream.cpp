#include "imaging/core/BitStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>

#include "imaging/core/MemFile.h"

CBitStream::CBitStream(CFile* file, UINT bufferSize) {
  if (file) Attach(file, bufferSize);
}

CBitStream::~CBitStream() {
  try {
    Flush();
  } catch (...) {
    ResetState();
  }
}

CFile* CBitStream::Attach(CFile* file, UINT bufferSize) {
  CFile* previous = Detach();
  SetBufferSize(bufferSize);
  readBits_ = writeByte_ = 0;
  readCount_ = writeCount_ = 0;
  file_ = file;
  return previous;
}

CFile* CBitStream::Detach() {
  SetBufferSize(0);
  CFile* previous = file_;
  file_ = nullptr;
  return previous;
}

void CBitStream::SetBufferSize(UINT size) {
  if (file_) Flush();
  std::vector<BYTE>().swap(buffer_);
  DropBuffer();
  if (size == 0) return;
  try {
    buffer_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    // Unbuffered only costs speed.
  }
}

void CBitStream::EnterReadMode() {
  if (!writeMode_) return;
  Flush();
  writeMode_ = false;
}

void CBitStream::EnterWriteMode() {
  if (writeMode_) return;
  // Pending write bits stay pending: they are being completed right now.
  readBits_ = 0;
  readCount_ = 0;
  FlushBuffer();
  writeMode_ = true;
}

bool CBitStream::ReadByte(BYTE& byte) { return Read(&byte, 1) == 1; }

void CBitStream::WriteByte(const BYTE& byte) { Write(&byte, 1); }

UINT CBitStream::FillBuffer() {
  DropBuffer();
  const UINT size = GetBufferSize();
  while (fill_ < size) {
    const UINT got = FileRead(buffer_.data() + fill_, size - fill_);
    if (got == 0) break;
    fill_ += got;
  }
  return fill_;
}

UINT CBitStream::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  if (!Buffered()) return FileRead(buffer, count);
  EnterReadMode();
  if (unloaded_) LoadBuffer();
  auto* out = static_cast<BYTE*>(buffer);
  if (count == 1 && position_ < fill_) {
    *out = buffer_[position_++];
    return 1;
  }
  const UINT available = fill_ - position_;
  if (count >= available + GetBufferSize()) {
    std::memcpy(out, buffer_.data() + position_, available);
    DropBuffer();
    UINT done = available;
    while (done < count) {
      const UINT got = FileRead(out + done, count - done);
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  UINT done = std::min(count, available);
  std::memcpy(out, buffer_.data() + position_, done);
  position_ += done;
  if (done < count) {
    FillBuffer();
    const UINT more = std::min(count - done, fill_);
    std::memcpy(out + done, buffer_.data(), more);
    position_ = more;
    done += more;
  }
  return done;
}

std::span<const BYTE> CBitStream::ReadInPlace(UINT count, imaging::FreshVector<BYTE>& copy) {
  if (!file_ || typeid(*file_) != typeid(CMemFile)) {
    copy.resize(count);
    return {copy.data(), Read(copy.data(), count)};
  }
  if (count == 0) return {};
  if (Buffered()) EnterReadMode();
  const std::vector<std::uint8_t>& bytes = static_cast<const CMemFile*>(file_)->Data();
  const ULONGLONG at = GetPosition();
  const auto got = static_cast<UINT>(at < bytes.size() ? std::min<ULONGLONG>(count, bytes.size() - at) : 0);
  // The same steps as Read, without copying what it would hand out.
  if (!Buffered()) {
    if (got > 0) FileSeek(got, CFile::current);
  } else if (const UINT available = fill_ - position_; count >= available + GetBufferSize()) {
    DropBuffer();
    if (got > available) FileSeek(got - available, CFile::current);
  } else if (count <= available) {
    position_ += count;
  } else {
    // As FillBuffer, the bytes copied in only when a Read wants them.
    DropBuffer();
    const ULONGLONG from = at + available;
    fill_ = static_cast<UINT>(from < bytes.size() ? std::min<ULONGLONG>(GetBufferSize(), bytes.size() - from)
                                                  : 0);
    if (fill_ > 0) FileSeek(fill_, CFile::current);
    unloaded_ = fill_ > 0;
    unloadedFrom_ = from;
    position_ = std::min(count - available, fill_);
  }
  if (got == 0) return {};
  return {bytes.data() + at, got};
}

void CBitStream::LoadBuffer() {
  unloaded_ = false;
  const std::vector<std::uint8_t>& bytes = static_cast<const CMemFile*>(file_)->Data();
  const std::size_t have = unloadedFrom_ < bytes.size() ? bytes.size() - unloadedFrom_ : 0;
  const std::size_t n = std::min<std::size_t>(fill_, have);
  if (n > 0) std::memcpy(buffer_.data(), bytes.data() + unloadedFrom_, n);
  std::fill(buffer_.begin() + n, buffer_.begin() + fill_, BYTE{0});
}

void CBitStream::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  if (!Buffered()) return FileWrite(buffer, count);
  EnterWriteMode();
  const auto* in = static_cast<const BYTE*>(buffer);
  const UINT size = GetBufferSize();
  if (count == 1 && fill_ < size) {
    buffer_[fill_++] = *in;
    return;
  }
  if (count >= 2 * size - fill_) {
    if (fill_) FileWrite(buffer_.data(), fill_);
    fill_ = 0;
    FileWrite(in, count);
    return;
  }
  const UINT first = std::min(size - fill_, count);
  std::memcpy(buffer_.data() + fill_, in, first);
  fill_ += first;
  if (first < count) {
    FileWrite(buffer_.data(), fill_);
    std::memcpy(buffer_.data(), in + first, count - first);
    fill_ = count - first;
  }
}

void CBitStream::FlushPendingBits(BYTE fill) {
  if (writeCount_ == 0) return;
  const BYTE byte = static_cast<BYTE>(writeByte_ | (fill >> writeCount_));
  writeByte_ = 0;
  writeCount_ = 0;
  WriteByte(byte);
}

void CBitStream::Flush() {
  if (!file_) return;
  FlushPendingBits(0x00);
  readBits_ = 0;
  readCount_ = 0;
  FlushBuffer();
}

void CBitStream::FlushBuffer() {
  if (writeMode_) {
    if (fill_) FileWrite(buffer_.data(), fill_);
  } else if (position_ < fill_) {
    FileSeek(-static_cast<LONGLONG>(fill_ - position_), CFile::current);
  }
  DropBuffer();
}

void CBitStream::ResetState() {
  DropBuffer();
  readBits_ = writeByte_ = 0;
  readCount_ = writeCount_ = 0;
}

ULONGLONG CBitStream::GetPosition() const {
  if (!file_) return 0;
  const ULONGLONG at = file_->GetPosition();
  return writeMode_ ? at + fill_ : at - (fill_ - position_);
}

ULONGLONG CBitStream::Seek(ULONGLONG position) {
  if (!writeMode_ && Buffered()) {
    const LONGLONG d = static_cast<LONGLONG>(position) - static_cast<LONGLONG>(file_->GetPosition());
    const LONGLONG index = static_cast<LONGLONG>(fill_) + d;
    if (index >= 0 && index < static_cast<LONGLONG>(fill_)) {
      readBits_ = 0;
      readCount_ = 0;
      position_ = static_cast<UINT>(index);
      return position;
    }
  }
  // Pending bytes are written first: a seek back never discards data.
  Flush();
  return FileSeek(static_cast<LONGLONG>(position), CFile::begin);
}

bool CBitStream::ReadBits(DWORD& value, int n) {
  if (n <= readCount_) {
    const int left = readCount_ - n;
    value = static_cast<DWORD>(readBits_ >> left);
    readBits_ = static_cast<BYTE>(readBits_ & ((1u << left) - 1));
    readCount_ = left;
    return true;
  }
  ULONGLONG bits = readBits_;
  int count = readCount_;
  bool ok = true;
  const int bytes = (n - count + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    BYTE b = 0;
    ok = ReadByte(b);
    bits = bits << 8 | b;
    count += 8;
  }
  const int left = count - n;
  value = static_cast<DWORD>(bits >> left);
  readBits_ = static_cast<BYTE>(bits & ((1u << left) - 1));
  readCount_ = left;
  return ok;
}

bool CBitStream::ReadBit(DWORD& bit) { return ReadBits(bit, 1); }

bool CBitStream::AppendBit(DWORD& value) {
  DWORD bit = 0;
  const bool ok = ReadBits(bit, 1);
  value = value << 1 | bit;
  return ok;
}

void CBitStream::WriteBits(const DWORD& value, int n) {
  if (n <= 0) return;
  const ULONGLONG mask = n >= 32 ? 0xFFFFFFFFull : (1ull << n) - 1;
  ULONGLONG bits = (static_cast<ULONGLONG>(writeByte_) >> (8 - writeCount_)) << n | (value & mask);
  int total = writeCount_ + n;
  while (total >= 8) {
    total -= 8;
    WriteByte(static_cast<BYTE>(bits >> total));
  }
  writeCount_ = total;
  writeByte_ = static_cast<BYTE>((bits & ((1u << total) - 1)) << (8 - total));
}

void CBitStream::WriteBit(const DWORD& bit) { WriteBits(bit ? 1u : 0u, 1); }

UINT CBitStream::ReadAligned(void* buffer, UINT count) {
  FlushPendingBits(0x00);
  readBits_ = 0;
  readCount_ = 0;
  return Read(buffer, count);
}

void CBitStream::WriteAligned(const void* buffer, UINT count) {
  FlushPendingBits(0xFF);
  readBits_ = 0;
  readCount_ = 0;
  Write(buffer, count);
}
